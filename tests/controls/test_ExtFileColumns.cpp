#include <functional>

#include <gtest/gtest.h>

#include "controls/ExtFileColumns.h"

namespace {

// Size 60, date 40 and time 50 pixels wide, 5 apart, all relative, each
// with a text as wide as its column: 160 pixels of columns after the name
// column; then the change.
TColumnSpecs Defaults(const std::function<void(TColumnSpecs&)>& change = nullptr)
{
    TColumnSpecs columns{{{true, OffsetType::Relative, 0, 60, 60},
                          {true, OffsetType::Relative, 5, 40, 40},
                          {true, OffsetType::Relative, 5, 50, 50}}};
    if (change)
        change(columns);
    return columns;
}

} // namespace

TEST(PlaceColumns, EndInsideTheRowAndCutTheName)
{
    const struct {
        const char* name;
        TColumnSpecs columns;
        int start, nameLeft, left, right;
        std::array<std::int16_t, 3> edges;
        int nameRight;
        int narrowest = 0; // the least start the name column may be narrowed to
    } cases[] = {
        {"room enough: where the chain puts them", Defaults(), 72, 2, 0, 300, {132, 177, 232}, 70},
        {"exactly to the pixel before the edge", Defaults(), 72, 2, 0, 233, {132, 177, 232}, 70},
        {"one pixel more: the name column narrows", Defaults(), 72, 2, 0, 232, {131, 176, 231}, 69},
        {"a narrow row, e.g. beside a scroll bar", Defaults(), 72, 2, 0, 200, {99, 144, 199}, 37},
        {"a row that starts at 10", Defaults(), 82, 12, 10, 210, {109, 154, 209}, 47},
        // A right-aligned text narrower than its column leaves the name room
        // up to the gap before it.
        {"a short size text leaves the name room",
         Defaults([](TColumnSpecs& c) { c[0].Text = 6; }),
         72,
         2,
         0,
         300,
         {132, 177, 232},
         124},
        {"no size text: the date cuts the name",
         Defaults([](TColumnSpecs& c) { c[0].Text = 0; }),
         72,
         2,
         0,
         300,
         {132, 177, 232},
         135},
        // Wide date and time texts (ja_JP) in a narrow list: the name keeps
        // room to tell the file, and the columns give way past the edge.
        {"too narrow: the name keeps its narrowest", Defaults(), 72, 2, 0, 150, {102, 147, 202}, 40, 42},
        {"a size text wider than its column cuts the name sooner",
         Defaults([](TColumnSpecs& c) { c[0].Text = 84; }),
         72,
         2,
         0,
         300,
         {132, 177, 232},
         46},
        {"date and time texts wider than theirs do not matter to the name",
         Defaults([](TColumnSpecs& c) { c[1].Text = c[2].Text = 90; }),
         72,
         2,
         0,
         300,
         {132, 177, 232},
         70},
        {"size hidden: the date cuts the name",
         Defaults([](TColumnSpecs& c) { c[0].Shown = false; }),
         72,
         2,
         0,
         300,
         {72, 117, 172},
         75},
        {"a fixed time column past the edge stays and moves nothing",
         Defaults([](TColumnSpecs& c) {
             c[2] = {true, OffsetType::ScreenEdge, 400, 50};
         }),
         72,
         2,
         0,
         300,
         {132, 177, 400},
         70},
        {"columns after a fixed one are not moved for it",
         Defaults([](TColumnSpecs& c) {
             c[1] = {true, OffsetType::LeftEdge, 250, 40};
         }),
         72,
         2,
         0,
         260,
         {132, 250, 305},
         70},
        {"a text laid over the name's beginning does not cut it",
         Defaults([](TColumnSpecs& c) {
             c[0] = {true, OffsetType::ScreenEdge, 30, 60, 60};
         }),
         72,
         2,
         0,
         300,
         {30, 75, 130},
         33},
        {"no column shown: the name may reach the row's edge",
         Defaults([](TColumnSpecs& c) { c[0].Shown = c[1].Shown = c[2].Shown = false; }),
         72,
         2,
         0,
         300,
         {72, 72, 72},
         300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRowColumns row = PlaceColumns(c.columns, c.start, c.narrowest, c.nameLeft, c.left, c.right);
        for (std::size_t i = 0; i < 3; ++i) {
            if (c.columns[i].Shown) {
                EXPECT_EQ(row.Edges[i], c.edges[i]) << c.name << ": column " << i;
            }
        }
        EXPECT_EQ(row.NameRight, c.nameRight) << c.name;
    }
}
