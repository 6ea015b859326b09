#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// An icon in the top-left corner of its area, drawn at its natural size:
// Stretch is kept as the layout stores it, and an icon does not stretch.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    void SetIcon(const QIcon& icon);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch) { FStretch = stretch; }

    // The rectangle the picture covers within the area; empty without a picture.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPixmap;
    bool FStretch = false;
};
