#pragma once

#include <array>
#include <cstdint>

// Where a column's right edge goes: at Pos in client coordinates, at the
// row's left edge + Pos, or at the previous edge + the column's width + Pos.
enum class OffsetType : std::uint8_t { ScreenEdge = 0, LeftEdge = 1, Relative = 2 };

// The right edge of a column, in 16-bit arithmetic.
std::int16_t ColumnX(OffsetType kind, std::int16_t pos, std::int16_t x, std::int16_t width, std::int16_t left);

// One column as the list's properties and measures set it; Text is the width
// of the text this row shows in it (0 for none).
struct TColumnSpec {
    bool Shown = true;
    OffsetType Offset = OffsetType::Relative;
    std::int16_t Pos = 0;
    std::int16_t Width = 0;
    int Text = 0;
};

// Size, date and time, in the order they are placed.
using TColumnSpecs = std::array<TColumnSpec, 3>;

struct TRowColumns {
    // The right edge of each shown column; a hidden one keeps the edge before it.
    std::array<std::int16_t, 3> Edges{};
    // Where the name must end: left of every column that starts right of the
    // name, a gap before it; the row's right edge when no column does.
    int NameRight = 0;
    // Whether the columns that follow the name end inside the row.
    bool Fits = true;
};

// The gap kept between a cut name and the text right of it.
constexpr int ColumnGap = 2;
// The pixel kept free between the last column and the row's right edge, so
// that the last letter's ink stays clear of a scroll bar.
constexpr int EdgeGap = 1;

// Places the columns of a row from `start`, the end of the name column, as
// ColumnX chains them. When the columns that follow `start` would end past
// the row's right edge (less EdgeGap), the name column is narrowed by as much
// first, so that they end inside it, but never to a start left of narrowest:
// the name keeps room to tell the file, and columns too wide for the row then
// pass its edge. Columns placed at a fixed position stay there. The name
// begins at nameLeft and ends a gap before the first text drawn right of its
// beginning: a short text right-aligned in its column leaves the name room.
TRowColumns PlaceColumns(const TColumnSpecs& columns, int start, int narrowest, int nameLeft, int left, int right);
