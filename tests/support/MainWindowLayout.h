#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window and its controls stand at 96 pixels per inch, as the
// tests expect them: the window in screen coordinates with its frame, the
// controls in client coordinates. The tests of the window and those that
// drive the real program both check it against this one table.
namespace MainWindowLayout {

inline const QRect kWindow{200, 108, 515, 410};
// What the frame leaves inside the window.
inline const QSize kClient{507, 382};

inline const QRect kBevel1{9, 5, 490, 337};
inline const QRect kDirectoryListBox1{16, 56, 193, 273};
inline const QRect kDriveComboBox1{16, 32, 169, 19};
inline const QRect kDeleteButton{216, 10, 70, 39};
inline const QRect kFilelistbox1{216, 56, 276, 273};
inline const QRect kViewButton{285, 10, 70, 39};
inline const QRect kAboutButton{216, 352, 75, 25};
inline const QRect kProgress1{16, 8, 169, 22};
inline const QRect kSelectAllButton{354, 10, 70, 39};
inline const QRect kExitButton{423, 10, 70, 39};

// The pixel a click on a control aims at: half its width and height in from
// its top-left corner (QRect::center() rounds an even size the other way).
inline QPoint Middle(const QRect& control)
{
    return control.topLeft() + QPoint(control.width() / 2, control.height() / 2);
}

} // namespace MainWindowLayout
