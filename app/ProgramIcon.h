#pragma once

#include <QIcon>

// The program icon: the window icon of the program's windows and the icon
// that stands for the minimised program. It offers the drawing at its own
// 32 x 32 first (the size the About box shows) and averaged down to 16 x 16
// for task bars and window menus. Null until the pictures are compiled in.
QIcon ProgramIcon();
