/*
 * Shows an icon as a pixmap taken once in SetIcon and painted unscaled from the top-left corner.
 */
#include "platform/widgets/Image.h"

#include <QPainter>

#include "platform/system/ExceptionBoundary.h"

namespace {

// The size an icon is drawn at when it offers no size of its own.
constexpr int StandardIconSize = 32;

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetIcon(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    // The first size the icon lists is used, not the largest; an icon that lists none gets 32 by
    // 32.
    const QSize natural = sizes.isEmpty() ? QSize(StandardIconSize, StandardIconSize) : sizes.first();
    FPixmap = icon.isNull() ? QPixmap() : icon.pixmap(natural);
    update();
}

QRect TImage::PictureRect() const
{
    if (FPixmap.isNull())
        return {};
    // Device pixels are divided by the pixmap's ratio: 64 pixels at ratio 2 cover 32.
    return QRect(QPoint(0, 0), FPixmap.deviceIndependentSize().toSize());
}

void TImage::paintEvent(QPaintEvent*)
{
    RunInPaintBoundary([this] {
        if (FPixmap.isNull())
            return;
        QPainter painter(this);
        painter.drawPixmap(PictureRect(), FPixmap);
    });
}
