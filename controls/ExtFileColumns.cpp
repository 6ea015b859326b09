/*
 * Computes the right edges of a row's columns and the room left for its name. The edges are
 * chained once from the wanted start; if the moving ones pass the row's end, the chain is run
 * again from a start further left. The name's limit is taken last, from the final edges.
 */
#include "controls/ExtFileColumns.h"

#include <algorithm>
#include <climits>

namespace {

// The edges of the chain from start; `follows` tells which of them move with
// start (a relative column after start or after another that does).
TRowColumns Chain(const TColumnSpecs& columns, int start, int left, std::array<bool, 3>& follows)
{
    TRowColumns row;
    std::int16_t x = std::int16_t(start);
    bool moving = true;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TColumnSpec& column = columns[i];
        if (column.Shown) {
            x = ColumnX(column.Offset, column.Pos, x, column.Width, std::int16_t(left));
            // One fixed column ends the run for good: a relative column after it hangs on that
            // fixed edge, so shifting start would not move it. Hidden columns leave the run
            // unbroken.
            moving = moving && column.Offset == OffsetType::Relative;
        }
        row.Edges[i] = x;
        follows[i] = column.Shown && moving;
    }
    return row;
}

} // namespace

std::int16_t ColumnX(OffsetType kind, std::int16_t pos, std::int16_t x, std::int16_t width, std::int16_t left)
{
    switch (kind) {
    case OffsetType::ScreenEdge:
        return pos;
    case OffsetType::LeftEdge:
        return std::int16_t(left + pos);
    case OffsetType::Relative:
        break;
    }
    return std::int16_t(x + width + pos);
}

TRowColumns PlaceColumns(const TColumnSpecs& columns, int start, int narrowest, int nameLeft, int left, int right)
{
    std::array<bool, 3> follows{};
    TRowColumns row = Chain(columns, start, left, follows);
    int overflow = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (follows[i])
            overflow = std::max(overflow, row.Edges[i] - (right - EdgeGap));
    // With start 100, narrowest 90 and an overflow of 21, the shift is 10 and Fits becomes false;
    // with narrowest 70 it is 21 and the columns fit. A start already left of narrowest gives a
    // negative shift, which moves nothing.
    const int shift = std::min(overflow, start - narrowest);
    if (shift > 0)
        row = Chain(columns, start - shift, left, follows);
    row.Fits = overflow <= std::max(shift, 0);

    // A column laid over the name's beginning on purpose does not cut it.
    int nameRight = right;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].Shown || columns[i].Text <= 0)
            continue;
        // Texts are right-aligned, so an edge at 160 with a text 30 wide starts at 130 and the
        // name must end at 128.
        const int columnLeft = row.Edges[i] - columns[i].Text;
        if (columnLeft > nameLeft)
            nameRight = std::min(nameRight, columnLeft - ColumnGap);
    }
    row.NameRight = nameRight;
    return row;
}
