#pragma once

#include <QIcon>

// The program icon: the window icon of the program's windows and the icon
// that stands for the minimised program. Null until the pictures are compiled in.
QIcon ProgramIcon();
