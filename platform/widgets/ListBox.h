#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QString>

#include "platform/paint/Canvas.h"
#include "platform/paint/Font.h"
#include "platform/paint/Graphics.h"
#include "platform/widgets/ScalingControl.h"
#include "platform/widgets/WindowHandle.h"

class TListBoxListener;

// What the list hands to the drawing of one row.
enum TOwnerDrawStateFlag : unsigned {
    odSelected = 0x01,
    odDisabled = 0x04,
    odFocused = 0x10,
};
using TOwnerDrawState = unsigned;

// A list of rows of one fixed height, each drawn by DrawRow. It keeps the
// count, the selection and the current entry (the focus mark, apart from the
// selection when MultiSelect is on); a subclass keeps the entries themselves
// and reports their number through SetCount.
//
// With MultiSelect the selection is extended: a click selects one entry,
// Shift with a click or a movement key extends it to a range from the last
// entry clicked, Ctrl with a click adds or removes one entry, Ctrl with a
// movement key moves only the focus mark, Space selects the current entry and
// Ctrl+Space toggles it. Without it the current entry is the selection.
class TCustomListBox : public QAbstractScrollArea, public TWindowHandle, public TScalingControl {
    Q_OBJECT

public:
    explicit TCustomListBox(QWidget* parent = nullptr);
    ~TCustomListBox() override;

    int Count() const { return FCount; }

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);

    bool MultiSelect() const { return FMultiSelect; }
    // Changing it clears the selection.
    void SetMultiSelect(bool multiSelect);

    // The current entry, -1 for none. Without MultiSelect it is also the
    // selected entry. Setting it scrolls it into view; a value outside the
    // list gives no current entry.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);

    // The first row shown.
    int TopIndex() const;
    void SetTopIndex(int index);

    // EListError "List index out of bounds" for an index outside the list.
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    // Every entry selected at once, the current entry unchanged, and told to
    // assistive technology as one change of the selection. Without
    // MultiSelect the last entry becomes the selected one.
    void SelectAll();

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);

    // The font and the row height together, so that the rows keep room for their text.
    void ChangeScale(int measured, int stored) override;

    // The drawing surface of the list; during a row drawing it carries the
    // row's painter, the list's font and the row's brush.
    virtual TCanvas& Canvas();

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    // The rectangle of a row in client coordinates (it may lie outside the
    // visible area), and the row at a client point, -1 below the last one.
    TRect ItemRect(int index) const;
    int ItemAtPos(const QPoint& point) const;

    void SetOnClick(std::function<void()> handler) { FOnClick = std::move(handler); }

    // The text of a row, for the default drawing and for assistive technology.
    virtual QString RowText(int index) const;

    // Paints the rows into a painter, as a paint of the widget would.
    void PaintRows(QPainter& painter, const QRect& area);

protected:
    // A new set of entries: no selection, no current entry, top row 0.
    void SetCount(int count);

    // The window exists from the first showing, or earlier on request
    // (TWindowHandle); a subclass reads its entries when it comes into being.
    void CreateWnd() override {}
    // Draws one row; the default fills it with the brush and draws the
    // entry's text 2 pixels in.
    virtual void DrawRow(int index, const TRect& rect, TOwnerDrawState state);
    // The tip shown while the pointer rests on a row, as plain text on one
    // line; none when empty.
    virtual QString RowToolTip(int index) const;
    // The user changed the current entry or the selection.
    virtual void Click();
    // A double click on a row.
    virtual void DblClick() {}

    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBar();
    int VisibleRows() const;
    void ScrollIntoView(int index);
    // Moves the focus mark to the index, selecting as the modifiers say.
    void MoveTo(int index, Qt::KeyboardModifiers modifiers, bool byMouse);
    void SelectRange(int from, int to, bool keepOthers);
    // What assistive technology knows of the list, told of every change of
    // the rows, the selection and the focus; one that does nothing while no
    // assistive technology listens.
    TListBoxListener& Listener();

    int FCount = 0;
    int FItemHeight = 16;
    bool FMultiSelect = false;
    int FItemIndex = -1;
    int FAnchor = -1;
    std::vector<bool> FSelection;
    TColor FColor = clWindow;
    TFont FFont;
    std::unique_ptr<TCanvas> FCanvas;
    std::function<void()> FOnClick;
};
