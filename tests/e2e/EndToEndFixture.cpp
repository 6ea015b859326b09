/*
 * Turns pictures of the main window into facts a test can compare: which rows are selected and how
 * far the gauge is filled. RowRect is the shared geometry, giving both the points to click and the
 * strips whose pixels are read. Content makes the repeatable byte pattern that files are checked
 * against.
 */
#include "e2e/EndToEndFixture.h"

#include <map>
#include <numeric>

namespace {

// The colour most pixels of a row have, away from its edges (the focus mark)
// and with the text a minority: the row's background.
QRgb RowBackground(const QImage& image, int row)
{
    const QRect strip = RowRect(row).adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            ++counts[image.pixel(x, y)];
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second)
            most = it;
    return most->first;
}

bool RowIsBlank(const QImage& image, int row)
{
    const QRect strip = RowRect(row).adjusted(1, 1, -1, -1);
    const QRgb first = image.pixel(strip.topLeft());
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

QRect RowRect(int row)
{
    // Row 2 starts 2 + 2 * 13 = 28 pixels below the list's top.
    return QRect(kFileList.left() + kListFrame, kFileList.top() + kListFrame + row * kItemHeight,
                 kFileList.width() - 2 * kListFrame, kItemHeight);
}

QPoint RowPoint(int row)
{
    return QPoint(RowRect(row).left() + 30, RowRect(row).center().y());
}

int GaugeFill(const QImage& image)
{
    int filled = 0;
    for (int x = kGauge.left(); x <= kGauge.right(); ++x)
        filled += image.pixel(x, kGauge.center().y()) == kBlockColour;
    return filled;
}

bool ListShows(const QImage& image, const std::string& rows)
{
    if (image.isNull())
        return false;
    const int blankRow = int(rows.size());
    if (!RowIsBlank(image, blankRow))
        return false;
    // The blank row after the last entry supplies the unselected colour, so no theme colour is
    // fixed here.
    const QRgb window = RowBackground(image, blankRow);
    for (int row = 0; row < blankRow; ++row) {
        if (RowIsBlank(image, row))
            return false;
        if ((RowBackground(image, row) != window) != (rows[size_t(row)] == 's'))
            return false;
    }
    return true;
}

std::string Content(const std::string& name, size_t size)
{
    const size_t seed = std::accumulate(name.begin(), name.end(), size_t(0));
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // For the name "a" the seed is 97, and byte 178 comes to (1246 + 97) % 251 = 88, which is
        // 'X' and so becomes 'Y'.
        content[i] = char((i * 7 + seed) % 251);
        if (content[i] == 'X')
            content[i] = 'Y';
    }
    return content;
}
