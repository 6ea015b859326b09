#pragma once

#include <QImage>
#include <QString>

// A picture compiled in under ":/pictures/<file name>" ("ok.xpm"): the platform's
// own (the OK mark, the folder and file-kind pictures) come with this library, the
// program's with the program. A null image when no such picture is compiled in.
QImage LoadPicture(const QString& fileName);
