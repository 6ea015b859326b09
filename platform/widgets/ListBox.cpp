/*
 * Keeps the count, selection, current entry and scroll position of a list of equally high rows,
 * and paints the rows in view. The scroll bar counts in rows, so its value is the top row, and hit
 * testing, painting and paging all derive from it and FItemHeight. Mouse and movement keys meet in
 * MoveTo, which updates the selection, scrolls, tells the accessibility listener and then calls
 * Click. The setters tell the listener but do not call Click, which is kept for user input.
 */
#include "platform/widgets/ListBox.h"

#include <algorithm>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "platform/paint/FormGeometry.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/ListBoxListener.h"
#include "platform/widgets/WidgetFont.h"

TCustomListBox::TCustomListBox(QWidget* parent) : QAbstractScrollArea(parent), FCanvas(std::make_unique<TCanvas>())
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the viewport before a paint, so PaintRows has to cover the whole area:
    // DrawRow fills its row, and the strip below the last row is filled separately.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    ApplyFont(*viewport(), FFont);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItemHeight(int height)
{
    // FItemHeight is a divisor in hit testing, painting and paging, so it must never fall below 1;
    // a smaller value leaves the old height in force.
    if (height < 1 || height == FItemHeight)
        return;
    FItemHeight = height;
    UpdateScrollBar();
    viewport()->update();
}

void TCustomListBox::SetMultiSelect(bool multiSelect)
{
    if (multiSelect == FMultiSelect)
        return;
    FMultiSelect = multiSelect;
    std::fill(FSelection.begin(), FSelection.end(), false);
    // The next Shift range starts at the current entry, or at the entry moved to if there is none
    // (-1).
    FAnchor = FItemIndex;
    viewport()->update();
    Listener().SelectionChanged();
}

void TCustomListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= FCount)
        index = -1;
    FItemIndex = index;
    // A Shift range made after this starts at the new entry. With MultiSelect on, FSelection is
    // left as it was: only the focus mark moves.
    FAnchor = index;
    if (index >= 0)
        ScrollIntoView(index);
    viewport()->update();
    Listener().SelectionChanged();
}

int TCustomListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

void TCustomListBox::SetTopIndex(int index)
{
    // The scroll bar clamps the value to its range, so an index past the last full page shows that
    // page instead.
    verticalScrollBar()->setValue(index);
}

bool TCustomListBox::Selected(int index) const
{
    CheckListIndex(index, FCount);
    return FMultiSelect ? bool(FSelection[size_t(index)]) : index == FItemIndex;
}

void TCustomListBox::SetSelected(int index, bool selected)
{
    CheckListIndex(index, FCount);
    if (FMultiSelect) {
        if (FSelection[size_t(index)] == selected)
            return;
        FSelection[size_t(index)] = selected;
    } else if (selected) {
        FItemIndex = index;
    } else if (index == FItemIndex) {
        // Only clearing the current entry has an effect here; without MultiSelect no other row can
        // be selected.
        FItemIndex = -1;
    }
    viewport()->update();
    Listener().RowSelectionChanged(index);
}

void TCustomListBox::SelectAll()
{
    if (!FMultiSelect) {
        if (FCount > 0)
            SetSelected(FCount - 1, true);
        return;
    }
    std::fill(FSelection.begin(), FSelection.end(), true);
    viewport()->update();
    Listener().SelectionChanged();
}

int TCustomListBox::SelCount() const
{
    // FSelection stays all false without MultiSelect, so the answer has to come from the current
    // entry.
    if (!FMultiSelect)
        return FItemIndex >= 0 ? 1 : 0;
    return int(std::count(FSelection.begin(), FSelection.end(), true));
}

void TCustomListBox::SetColor(TColor color)
{
    FColor = color;
    viewport()->update();
}

void TCustomListBox::SetFont(const TFont& font)
{
    FFont = font;
    ApplyFont(*viewport(), FFont);
    viewport()->update();
}

void TCustomListBox::ChangeScale(int measured, int stored)
{
    SetFont(ScaleFont(FFont, measured, stored));
    // The height goes through SetItemHeight so that the page size and scroll range follow it; a
    // result below 1 is ignored there.
    SetItemHeight(ScaleValue(FItemHeight, measured, stored));
}

TCanvas& TCustomListBox::Canvas()
{
    return *FCanvas;
}

TRect TCustomListBox::ItemRect(int index) const
{
    // Counted from the top row, so rows scrolled off above get a negative top: with top row 3 and
    // height 16, row 1 starts at -32.
    const int top = (index - TopIndex()) * FItemHeight;
    return TRect{0, top, viewport()->width(), top + FItemHeight};
}

int TCustomListBox::ItemAtPos(const QPoint& point) const
{
    // Integer division rounds towards zero, so without this test a point at y = -5 would count as
    // the top row.
    if (point.y() < 0)
        return -1;
    const int index = TopIndex() + point.y() / FItemHeight;
    return index < FCount ? index : -1;
}

void TCustomListBox::SetCount(int count)
{
    FCount = std::max(0, count);
    // FSelection has exactly one flag for each row, in both modes; the code that indexes it after
    // checking against FCount relies on that.
    FSelection.assign(size_t(FCount), false);
    FSelection.shrink_to_fit();
    FItemIndex = -1;
    FAnchor = -1;
    // The range has to follow the new count, while the reset to row 0 is still needed because the
    // old value may be valid in the new range.
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    Listener().RowsReplaced();
}

QString TCustomListBox::RowText(int) const
{
    return QString();
}

QString TCustomListBox::RowToolTip(int) const
{
    return QString();
}

void TCustomListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState)
{
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 2, rect.Top, RowText(index));
}

void TCustomListBox::Click()
{
    if (FOnClick)
        FOnClick();
}

void TCustomListBox::PaintRows(QPainter& painter, const QRect& area)
{
    TCanvas& canvas = Canvas();
    // The canvas lets go of the painter however the drawing ends.
    struct TPainterScope {
        TCanvas& Canvas;
        ~TPainterScope() { Canvas.SetPainter(nullptr); }
    } scope{canvas};
    // The canvas outlives the painter, which paintEvent creates on its stack, so the pointer may
    // be held only during this call.
    canvas.SetPainter(&painter);
    const int width = viewport()->width();
    // Only rows touching the area are drawn: with top row 2, height 16 and an area from y = 20 to
    // 50, these are rows 3 to 5.
    const int first = TopIndex() + std::max(0, area.top()) / FItemHeight;
    const int last = std::min(FCount - 1, TopIndex() + area.bottom() / FItemHeight);
    const bool focused = hasFocus();
    for (int index = first; index <= last; ++index) {
        const TRect rect = ItemRect(index);
        TOwnerDrawState state = 0;
        // Font and brush are set afresh for each row, since the one before may have left highlight
        // colours or its own changes in the shared canvas.
        canvas.Font() = FFont;
        canvas.Brush().Color = FColor;
        if (Selected(index)) {
            state |= odSelected;
            canvas.Brush().Color = clHighlight;
            canvas.Font().Color = clHighlightText;
        }
        if (focused && index == FItemIndex)
            state |= odFocused;
        if (!isEnabled())
            state |= odDisabled;
        DrawRow(index, rect, state);
        // Drawn after DrawRow, whose fill would otherwise cover the focus mark.
        if (state & odFocused)
            canvas.DrawFocusRect(rect);
    }
    // Below the last row the list shows its own colour.
    const int rowsBottom = (std::max(last, first - 1) - TopIndex() + 1) * FItemHeight;
    // An empty list gives last = -1 and rowsBottom = 0, so the whole area is filled. QRect's
    // bottom is inclusive, hence the + 1 in the fill.
    if (rowsBottom <= area.bottom()) {
        canvas.Brush().Color = FColor;
        canvas.FillRect(TRect{0, std::max(rowsBottom, area.top()), width, area.bottom() + 1});
    }
}

bool TCustomListBox::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    RunInBoundary([&] {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = ItemAtPos(help->pos());
        const QString tip = index >= 0 ? RowToolTip(index) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return;
        }
        // Escaped: Qt would read a name such as "<b>x" as markup. A tip in
        // rich text wraps at spaces unless kept whole (Qt::convertFromPlainText
        // gives no "white-space" style and a long name would wrap).
        const QString shown = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped());
        const TRect row = ItemRect(index);
        // The row's rectangle, in viewport coordinates, bounds the tip: Qt hides it once the
        // pointer leaves that row.
        QToolTip::showText(help->globalPos(), shown, viewport(), QRect(row.Left, row.Top, row.Width(), row.Height()));
    });
    return true;
}

void TCustomListBox::paintEvent(QPaintEvent* event)
{
    RunInPaintBoundary([&] {
        QPainter painter(viewport());
        PaintRows(painter, event->rect());
    });
}

void TCustomListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of rows that fit depends on the new viewport height, so page step and range are
    // worked out again.
    RunInBoundary([&] { UpdateScrollBar(); });
}

void TCustomListBox::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    RunInBoundary([&] { HandleNeeded(); });
}

int TCustomListBox::VisibleRows() const
{
    // Counts whole rows only: a height of 100 with rows of 16 gives 6. At least 1 is returned, so
    // that paging still works in a viewport lower than one row.
    return std::max(1, viewport()->height() / FItemHeight);
}

void TCustomListBox::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = VisibleRows();
    // The highest top row leaves the last page full: 20 rows with 6 visible give a range of 0 to
    // 14, and a list that fits gives 0 to 0.
    bar->setRange(0, std::max(0, FCount - page));
    bar->setPageStep(page);
    bar->setSingleStep(1);
}

void TCustomListBox::ScrollIntoView(int index)
{
    const int top = TopIndex();
    if (index < top)
        SetTopIndex(index);
    else if (index >= top + VisibleRows())
        SetTopIndex(index - VisibleRows() + 1);
}

void TCustomListBox::scrollContentsBy(int, int)
{
    RunInBoundary([&] { viewport()->update(); });
}

void TCustomListBox::SelectRange(int from, int to, bool keepOthers)
{
    if (!keepOthers)
        std::fill(FSelection.begin(), FSelection.end(), false);
    // The ends may come in either order, as the anchor can lie below the entry moved to.
    if (from > to)
        std::swap(from, to);
    for (int i = std::max(0, from); i <= to && i < FCount; ++i)
        FSelection[size_t(i)] = true;
}

TListBoxListener& TCustomListBox::Listener()
{
    class TNobody : public TListBoxListener {
        void RowsReplaced() override {}
        void RowSelectionChanged(int) override {}
        void SelectionChanged() override {}
        void FocusGained() override {}
    };
    static TNobody nobody;
    // Asked first, so that no accessible interface is looked up while nobody listens. The shared
    // do-nothing object spares the callers a null check.
    if (!QAccessible::isActive())
        return nobody;
    auto* listener = dynamic_cast<TListBoxListener*>(QAccessible::queryAccessibleInterface(this));
    return listener ? *listener : nobody;
}

void TCustomListBox::MoveTo(int index, Qt::KeyboardModifiers modifiers, bool byMouse)
{
    if (FCount == 0)
        return;
    // Callers may pass targets beyond either end, such as a page step past the last row; they stop
    // at the first or last entry.
    index = std::clamp(index, 0, FCount - 1);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    FItemIndex = index;
    if (FMultiSelect) {
        if (FAnchor < 0)
            FAnchor = index;
        if (shift) {
            // The anchor stays put, so successive Shift moves span from the same entry: from
            // anchor 5, moving to 8 selects 5 to 8, and then moving to 3 selects 3 to 5. Ctrl held
            // as well keeps the rows selected before.
            SelectRange(FAnchor, index, control);
        } else if (control && byMouse) {
            FSelection[size_t(index)] = !FSelection[size_t(index)];
            FAnchor = index;
        } else if (!control) {
            SelectRange(index, index, false);
            FAnchor = index;
        }
    }
    ScrollIntoView(index);
    viewport()->update();
    Listener().SelectionChanged();
    // Comes last, when selection, scroll position and listener are up to date, because the handler
    // may read or change the list.
    Click();
}

void TCustomListBox::mousePressEvent(QMouseEvent* event)
{
    RunInBoundary([&] {
        if (event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);
        const int index = ItemAtPos(event->position().toPoint());
        if (index >= 0)
            MoveTo(index, event->modifiers(), true);
    });
}

void TCustomListBox::mouseMoveEvent(QMouseEvent* event)
{
    RunInBoundary([&] {
        if (!(event->buttons() & Qt::LeftButton) || FCount == 0)
            return;
        // Dragging extends the range from the entry first pressed, and
        // scrolls when the pointer leaves the rows.
        const int y = event->position().toPoint().y();
        // Above the viewport the target is one row before the top, so each move event there
        // scrolls up by one. Below it the division already gives a row past the visible ones.
        const int index = y < 0 ? TopIndex() - 1 : TopIndex() + y / FItemHeight;
        const int clamped = std::clamp(index, 0, FCount - 1);
        // Movement within the current row is skipped, or Click would run for each small motion of
        // the pointer.
        if (clamped != FItemIndex)
            MoveTo(clamped, FMultiSelect ? Qt::ShiftModifier : Qt::NoModifier, true);
    });
}

void TCustomListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunInBoundary([&] {
        if (event->button() == Qt::LeftButton && ItemAtPos(event->position().toPoint()) >= 0)
            DblClick();
    });
}

void TCustomListBox::keyPressEvent(QKeyEvent* event)
{
    RunInBoundary([&] {
        const int current = FItemIndex;
        const int page = VisibleRows();
        int target = current;
        bool moves = true;
        switch (event->key()) {
        case Qt::Key_Up:
            target = current - 1;
            break;
        case Qt::Key_Down:
            target = current + 1;
            break;
        case Qt::Key_PageUp:
            // A page step keeps one row of overlap: with 5 visible rows, entry 7 goes to 3, and
            // PageDown takes 3 back to 7.
            target = current - page + 1;
            break;
        case Qt::Key_PageDown:
            target = current < 0 ? page - 1 : current + page - 1;
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = FCount - 1;
            break;
        case Qt::Key_Space:
            if (FMultiSelect && current >= 0) {
                if (event->modifiers() & Qt::ControlModifier)
                    FSelection[size_t(current)] = !FSelection[size_t(current)];
                else
                    FSelection[size_t(current)] = true;
                // A later Shift range starts from the entry just selected or toggled.
                FAnchor = current;
                viewport()->update();
                Listener().RowSelectionChanged(current);
                Click();
            }
            return;
        case Qt::Key_A:
            if (FMultiSelect && event->modifiers() == Qt::ControlModifier && FCount > 0) {
                SelectRange(0, FCount - 1, false);
                viewport()->update();
                Listener().SelectionChanged();
                Click();
                return;
            }
            moves = false;
            break;
        default:
            moves = false;
            break;
        }
        if (!moves) {
            // Keys the list has no use for are passed on to the parent widget.
            event->ignore();
            return;
        }
        if (current < 0 && event->key() == Qt::Key_Up)
            target = 0;
        MoveTo(target, event->modifiers(), false);
    });
}

void TCustomListBox::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus rectangle comes or goes.
    RunInBoundary([&] {
        viewport()->update();
        Listener().FocusGained();
    });
}

void TCustomListBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The focus rectangle comes or goes.
    RunInBoundary([&] { viewport()->update(); });
}
