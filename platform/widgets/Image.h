#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// A picture in the top-left corner of its area. A bitmap fills the area when
// Stretch is set; an icon is always drawn at its natural size.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    void SetIcon(const QIcon& icon);
    void SetBitmap(const QPixmap& bitmap);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);

    // The rectangle the picture covers within the area; empty without a picture.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPixmap;
    bool FIsIcon = false;
    bool FStretch = false;
};
