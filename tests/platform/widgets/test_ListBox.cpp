/*
 * Drives a custom-drawn list box with synthetic mouse and key events, then checks which rows are
 * selected, which one is current and which is on top. Most tests build a small list, pass steps to
 * a helper that sends each one straight to the widget, and compare the state the list reports
 * afterwards. Because the events are delivered synchronously, the result of a step can be read as
 * soon as the helper returns. The last two tests paint into images instead and check single
 * pixels, for the row colours and for the focus rectangle.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/system/Exception.h"
#include "platform/widgets/ListBox.h"

namespace {

// Fixed, so that the tests can work out click points, scroll positions and pixels themselves: row
// 2 of an unscrolled list starts at y = 26.
constexpr int RowHeight = 13;

// Needs no stored entries: a row's text is its own index, and the base's SetCount is made public
// so that a test can size the list directly.
class TTestList : public TCustomListBox {
public:
    explicit TTestList(int visibleRows = 12)
    {
        SetItemHeight(RowHeight);
        // The frame is added on both sides so that the viewport holds whole rows: 12 rows give 156
        // pixels.
        resize(120, RowHeight * visibleRows + 2 * frameWidth());
        // The viewport takes its size when the list is laid out on showing.
        show();
    }
    using TCustomListBox::SetCount;

protected:
    QString RowText(int index) const override { return QString::number(index); }
};

// One user action: a click on a row, or a key.
struct TStep {
    enum { Click, Key } Kind;
    // The row for a click, the Qt key code for a key.
    int Value;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

TStep Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return TStep{TStep::Click, row, modifiers};
}

TStep Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return TStep{TStep::Key, key, modifiers};
}

// Mouse events go to the viewport, whose coordinates ItemRect is taken to use, while keys go to
// the list itself, so no test depends on keyboard focus.
void Perform(TTestList& list, const TStep& step)
{
    if (step.Kind == TStep::Click) {
        const TRect rect = list.ItemRect(step.Value);
        // The middle of the row: row 3 of an unscrolled list gives y = 39 + 6 = 45.
        const QPointF point(10, rect.Top + RowHeight / 2);
        QMouseEvent press(QEvent::MouseButtonPress, point, list.viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, step.Modifiers);
        QApplication::sendEvent(list.viewport(), &press);
        // On release the button is named as the cause but is no longer among those held down,
        // hence NoButton.
        QMouseEvent release(QEvent::MouseButtonRelease, point, list.viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, step.Modifiers);
        QApplication::sendEvent(list.viewport(), &release);
    } else {
        QKeyEvent press(QEvent::KeyPress, step.Value, step.Modifiers);
        QApplication::sendEvent(&list, &press);
    }
}

std::set<int> SelectedRows(const TTestList& list)
{
    std::set<int> rows;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i))
            rows.insert(i);
    return rows;
}

} // namespace

// Each case tells the selected set apart from the current entry, which can differ: ctrl+click on a
// selected row deselects it yet makes it current. Ranges run from an anchor that shift leaves in
// place, so clicks on 4, shift+7 and shift+1 end with 1 to 4. In the ctrl+space case, row 3 is
// toggled on, then row 4 on and off again, leaving {2, 3} with 4 current.
TEST(CustomListBox, ExtendedSelection)
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        std::vector<TStep> steps;
        std::set<int> selected;
        int current;
    } cases[] = {
        {"a click selects one entry", {Click(3), Click(2)}, {2}, 2},
        {"shift+click extends downwards", {Click(2), Click(5, shift)}, {2, 3, 4, 5}, 5},
        {"shift+click extends upwards", {Click(5), Click(2, shift)}, {2, 3, 4, 5}, 2},
        {"a second shift+click replaces the range", {Click(4), Click(7, shift), Click(1, shift)}, {1, 2, 3, 4}, 1},
        {"ctrl+click adds", {Click(2), Click(5, ctrl)}, {2, 5}, 5},
        {"ctrl+click removes", {Click(2), Click(5, ctrl), Click(2, ctrl)}, {5}, 2},
        {"shift+click ranges from the last ctrl+click", {Click(2), Click(6, ctrl), Click(8, shift)}, {6, 7, 8}, 8},
        {"ctrl+shift+click adds a range", {Click(1), Click(5, ctrl), Click(7, ctrl | shift)}, {1, 5, 6, 7}, 7},
        {"shift+arrows extend", {Click(2), Key(Qt::Key_Down, shift), Key(Qt::Key_Down, shift)}, {2, 3, 4}, 4},
        {"shift+arrows shrink again", {Click(2), Key(Qt::Key_Down, shift), Key(Qt::Key_Up, shift)}, {2}, 2},
        {"an arrow moves the selection", {Click(2), Click(4, ctrl), Key(Qt::Key_Down)}, {5}, 5},
        {"ctrl+arrows move only the focus mark", {Click(2), Key(Qt::Key_Down, ctrl), Key(Qt::Key_Down, ctrl)}, {2}, 4},
        {"ctrl+space toggles the current entry",
         {Click(2), Key(Qt::Key_Down, ctrl), Key(Qt::Key_Space, ctrl), Key(Qt::Key_Down, ctrl),
          Key(Qt::Key_Space, ctrl), Key(Qt::Key_Space, ctrl)},
         {2, 3},
         4},
        {"down with no current entry goes to the first", {Key(Qt::Key_Down)}, {0}, 0},
        {"up with no current entry goes to the first", {Key(Qt::Key_Up)}, {0}, 0},
        {"end and home", {Key(Qt::Key_End), Key(Qt::Key_Home, shift)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {"arrows stop at the ends", {Key(Qt::Key_End), Key(Qt::Key_Down), Key(Qt::Key_Down)}, {9}, 9},
        {"ctrl+a selects every entry", {Click(3), Key(Qt::Key_A, ctrl)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so that no selection or range anchor carries over. Its 10
        // rows fit in the 12 visible ones, so no step scrolls.
        TTestList list;
        list.SetMultiSelect(true);
        list.SetCount(10);
        for (const TStep& step : c.steps)
            Perform(list, step);
        EXPECT_EQ(SelectedRows(list), c.selected) << c.name;
        EXPECT_EQ(list.ItemIndex(), c.current) << c.name;
    }
}

// Without multi-select the modifiers make no difference: shift+click moves the selection to 6, and
// ctrl+down takes it on to 7. Deselecting the current entry leaves none current, which is -1.
TEST(CustomListBox, SingleSelectionFollowsTheCurrentEntry)
{
    TTestList list;
    list.SetCount(10);
    Perform(list, Click(3));
    EXPECT_EQ(SelectedRows(list), std::set<int>{3});
    Perform(list, Click(6, Qt::ShiftModifier));
    Perform(list, Key(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(SelectedRows(list), std::set<int>{7});
    list.SetSelected(2, true);
    EXPECT_EQ(list.ItemIndex(), 2);
    list.SetSelected(2, false);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
}

TEST(CustomListBox, ClicksBelowTheRowsAndNewEntriesChangeNothing)
{
    TTestList list;
    list.SetMultiSelect(true);
    list.SetCount(3);
    Perform(list, Click(1));
    // Three rows end at y = 39; this click lands at 58, still inside the viewport but on no entry.
    Perform(list, Click(4));
    EXPECT_EQ(SelectedRows(list), std::set<int>{1});
    EXPECT_EQ(list.ItemIndex(), 1);
    // Setting the count drops the selection and the current entry even when the number stays the
    // same.
    list.SetCount(3);
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

// With 6 rows in view, End puts 99 at the bottom, so the top is 99 - 5 = 94. The list scrolls only
// as far as needed: the first Page Down reaches 5, still in view, the second reaches 10 and moves
// the top to 5, and Page Up returns to 5 without scrolling.
TEST(CustomListBox, KeyboardKeepsTheCurrentEntryInView)
{
    TTestList list(6);
    list.SetCount(100);
    Perform(list, Key(Qt::Key_End));
    EXPECT_EQ(list.ItemIndex(), 99);
    EXPECT_EQ(list.TopIndex(), 94);
    Perform(list, Key(Qt::Key_Home));
    EXPECT_EQ(list.TopIndex(), 0);
    // A page is the rows in view less one, so that one row stays in sight.
    Perform(list, Key(Qt::Key_PageDown));
    EXPECT_EQ(list.ItemIndex(), 5);
    EXPECT_EQ(list.TopIndex(), 0);
    Perform(list, Key(Qt::Key_PageDown));
    EXPECT_EQ(list.ItemIndex(), 10);
    EXPECT_EQ(list.TopIndex(), 5);
    Perform(list, Key(Qt::Key_PageUp));
    EXPECT_EQ(list.ItemIndex(), 5);
    EXPECT_EQ(list.TopIndex(), 5);
}

TEST(CustomListBox, IndexesOutsideTheList)
{
    for (const bool multiSelect : {false, true}) {
        TTestList list;
        list.SetMultiSelect(multiSelect);
        list.SetCount(3);
        // The nearest invalid indexes on either side of 0 to 2.
        for (const int index : {-1, 3}) {
            try {
                list.Selected(index);
                ADD_FAILURE() << "Selected(" << index << ") did not fail";
            } catch (const EListError& error) {
                EXPECT_EQ(error.Message(), QStringLiteral("List index out of bounds"));
            }
            EXPECT_THROW(list.SetSelected(index, true), EListError) << index;
        }
        // Unlike the calls above, this one does not throw for an index past the end; the list has
        // no current entry afterwards.
        list.SetItemIndex(7);
        EXPECT_EQ(list.ItemIndex(), -1);
    }
}

TEST(CustomListBox, PaintsSelectedRowsInTheHighlightColours)
{
    TTestList list;
    list.SetMultiSelect(true);
    list.SetCount(3);
    list.SetSelected(1, true);
    const QSize size = list.viewport()->size();
    QImage image(size, QImage::Format_RGB32);
    // A colour the list is not expected to use, so that a pixel PaintRows leaves untouched shows
    // up as a mismatch.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    list.PaintRows(painter, QRect(QPoint(0, 0), size));
    painter.end();

    const QColor window = ToQColor(clWindow);
    const QColor highlight = ToQColor(clHighlight);
    // If both colours were equal, the checks below could not tell a selected row from the others.
    ASSERT_NE(window, highlight);
    EXPECT_EQ(image.pixelColor(size.width() - 2, RowHeight / 2), window) << "row 0";
    EXPECT_EQ(image.pixelColor(size.width() - 2, RowHeight + RowHeight / 2), highlight) << "row 1";
    // The first pixel line of row 2, y = 26, so a highlight reaching one pixel too far down is
    // caught.
    EXPECT_EQ(image.pixelColor(size.width() - 2, 2 * RowHeight), window) << "row 2";
    EXPECT_EQ(image.pixelColor(1, size.height() - 1), window) << "below the rows";
}

// Drawing inverts every other pixel along the edge, so drawing the same rectangle again restores
// the image. The dots checked fit a pattern where x + y is even: (0, 0) and (7, 1) turn black, (1,
// 0) stays white. Column 7 is the last one inside a right bound of 8.
TEST(Canvas, FocusRectangleInvertsDotsAndComesOffAgain)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage before = image.copy();
    TCanvas canvas;
    {
        QPainter painter(&image);
        canvas.SetPainter(&painter);
        canvas.DrawFocusRect(TRect{0, 0, 8, 6});
        // The canvas outlives this painter, so it is detached before the painter goes out of
        // scope.
        canvas.SetPainter(nullptr);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(7, 1), QColor(Qt::black)) << "right edge";
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white)) << "inside";
    {
        QPainter painter(&image);
        canvas.SetPainter(&painter);
        canvas.DrawFocusRect(TRect{0, 0, 8, 6});
        canvas.SetPainter(nullptr);
    }
    EXPECT_EQ(image, before);
}
