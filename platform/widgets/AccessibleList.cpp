/*
 * Describes list boxes and their rows to assistive technology and reports what changes in them.
 * ListInterface picks a description for the widget; that description creates row objects on
 * request, and each row goes back through its list to the description for its texts, states and
 * actions. In the other direction, the listener methods compare the list with a snapshot of what
 * was last announced and send events for the differences. The snapshot and the row objects both go
 * by row index, so RowsReplaced has to run when the rows are exchanged, before an old index is
 * used for a new row.
 */
#include "platform/widgets/AccessibleList.h"

#include <QPointer>
#include <QWindow>

#include "platform/system/ExceptionBoundary.h"
#include "platform/widgets/AccessibleState.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/ListBox.h"

namespace {

// One row of a list. It holds the list and its index only: everything it
// says is read from the list, and its list's description answers for it.
class TAccessibleListRow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TAccessibleListRow(TCustomListBox* list, int row) : FList(list), FRow(row) {}

    int Row() const { return FRow; }
    const TCustomListBox* List() const { return FList; }

    // Qt may still hold a row after its list was destroyed or became shorter, or when the list is
    // described by something other than a TAccessibleListBox. Methods that read the list or its
    // description test this first, because RowName and the others do not check the index
    // themselves.
    bool isValid() const override { return FList && FRow < FList->Count() && Owner(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return FList ? QAccessible::queryAccessibleInterface(FList.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return Owner()->RowName(FRow);
        case QAccessible::Description:
            return Owner()->RowDescription(FRow);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // ItemRect counts from the viewport's corner, while Qt expects screen coordinates, so only
        // the corner is mapped and the size is taken over.
        const TRect row = FList->ItemRect(FRow);
        return QRect(FList->viewport()->mapToGlobal(QPoint(row.Left, row.Top)), QSize(row.Width(), row.Height()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A row has no enabled or visible state of its own. It takes both from the list, so a list
        // held back by the input gate makes its rows disabled too, which doAction relies on.
        const QAccessible::State list = Owner()->state();
        state.disabled = list.disabled;
        state.invisible = list.invisible;
        state.selectable = true;
        state.focusable = true;
        state.selected = FList->Selected(FRow);
        state.focused = FList->hasFocus() && FList->ItemIndex() == FRow;
        const TRect row = FList->ItemRect(FRow);
        // A row scrolled out of view still exists and can be read; it is only marked offscreen. A
        // row that is partly visible counts as shown.
        state.offscreen = !FList->viewport()->rect().intersects(QRect(row.Left, row.Top, row.Width(), row.Height()));
        // Comes last, so that a particular list can add to the common states or change them.
        Owner()->AddRowState(FRow, state);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The class has two bases, and the caller turns the void pointer straight into the action
        // interface. The cast has to pick that base, since a plain "this" would point at the wrong
        // part of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // None while the list takes no input: an action asked for then fails.
    QStringList actionNames() const override
    {
        return isValid() && !ControlHeldBack(List()) ? Owner()->RowActions(FRow) : QStringList();
    }

    void doAction(const QString& action) override
    {
        // A request of an assistive tool is input: dropped while the list
        // takes none, as clicks and keys are.
        if (!isValid() || state().disabled || !actionNames().contains(action))
            return;
        RunInBoundary([&] { Owner()->DoRowAction(FRow, action); });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Found anew through Qt on each call instead of being stored, so a row keeps no pointer to a
    // description that may be replaced. Null when the list is gone or its description is of
    // another type.
    TAccessibleListBox* Owner() const { return dynamic_cast<TAccessibleListBox*>(parent()); }

    // Becomes null by itself when the list is destroyed, which isValid and parent depend on.
    QPointer<TCustomListBox> FList;
    int FRow;
};

// The folders from the root down to the current one, which are open, and
// the current one's subfolders. Press opens a row's folder.
class TAccessibleDirectoryList : public TAccessibleListBox {
public:
    explicit TAccessibleDirectoryList(TDirectoryListBox* list) : TAccessibleListBox(list, QStringLiteral("Folders")) {}

    QString RowDescription(int row) const override
    {
        return IsCurrent(row) ? QStringLiteral("current folder") : QString();
    }

    void AddRowState(int row, QAccessible::State& state) const override
    {
        state.expandable = true;
        // Read without a range check: the row must be below the number of folder rows. The calls
        // from a row object come after its isValid test.
        state.expanded = Rows()[size_t(row)].Open;
        state.collapsed = !state.expanded;
    }

    QStringList RowActions(int) const override { return {pressAction(), setFocusAction()}; }

    void DoRowAction(int row, const QString& action) override
    {
        if (action != pressAction()) {
            TAccessibleListBox::DoRowAction(row, action);
            return;
        }
        // Opening replaces every row, this one's description too: it is
        // done once the request has been answered.
        DeferAction(DirectoryList(), [list = DirectoryList(), row] {
            // The request waited for the event loop, and the rows may have been replaced by fewer
            // ones meanwhile. The index is captured, not the row object, which could be deleted by
            // now.
            if (row >= list->Count())
                return;
            // OpenCurrent takes no row, so the wanted one must be made current first.
            list->SetItemIndex(row);
            list->OpenCurrent();
        });
    }

protected:
    QString Description() const override { return DirectoryList()->Directory(); }

private:
    TDirectoryListBox* DirectoryList() const { return static_cast<TDirectoryListBox*>(List()); }
    const std::vector<TDirectoryRow>& Rows() const { return DirectoryList()->Rows(); }
    // The last of the open rows is the current folder.
    bool IsCurrent(int row) const
    {
        const auto& rows = Rows();
        // With rows open, open, open, closed, closed, row 2 is the current folder because row 3 is
        // not open, while row 1 is followed by an open row. A current folder without subfolders is
        // the last row; the size is compared first so that nothing past the end is read.
        return rows[size_t(row)].Open && (size_t(row) + 1 == rows.size() || !rows[size_t(row) + 1].Open);
    }
};

} // namespace

TAccessibleListBox::TAccessibleListBox(TCustomListBox* list, QString name)
    : QAccessibleWidget(list, QAccessible::List), FName(std::move(name))
{
    // Starts from the list as it is now. Without this, rows selected before the description
    // existed would be announced as new selections at the first change.
    TakeSnapshot();
}

TAccessibleListBox::~TAccessibleListBox()
{
    // The rows are registered in Qt's cache, which would keep them after this object is gone.
    // Deleting by id removes the cache entry together with the row.
    for (const auto& [row, id] : FRows)
        QAccessible::deleteAccessibleInterface(id);
}

TCustomListBox* TAccessibleListBox::List() const
{
    return static_cast<TCustomListBox*>(widget());
}

QString TAccessibleListBox::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        // A name set on the widget by the program wins over the built-in one; the description
        // below follows the same rule.
        return widget()->accessibleName().isEmpty() ? FName : widget()->accessibleName();
    case QAccessible::Description:
        return widget()->accessibleDescription().isEmpty() ? Description() : widget()->accessibleDescription();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State TAccessibleListBox::state() const
{
    QAccessible::State state = ControlState(*this);
    state.multiSelectable = List()->MultiSelect();
    state.extSelectable = List()->MultiSelect();
    return state;
}

int TAccessibleListBox::childCount() const
{
    return List()->Count();
}

QAccessibleInterface* TAccessibleListBox::child(int index) const
{
    if (index < 0 || index >= List()->Count())
        return nullptr;
    // The same row must give the same object each time, so that the id a tool received for it
    // stays good.
    if (const auto found = FRows.find(index); found != FRows.end())
        return QAccessible::accessibleInterface(found->second);
    auto* row = new TAccessibleListRow(List(), index);
    // Registering hands the row to Qt's cache, and the id kept here is what later deletes it. The
    // map is mutable because Qt asks for children through a const method.
    FRows[index] = QAccessible::registerAccessibleInterface(row);
    return row;
}

int TAccessibleListBox::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const TAccessibleListRow*>(child);
    // The cast gives null for a null pointer or another kind of interface. A row of another list,
    // or one past the present end, is not a child either and gives -1.
    return row && row->List() == List() && row->Row() < List()->Count() ? row->Row() : -1;
}

QAccessibleInterface* TAccessibleListBox::childAt(int x, int y) const
{
    const QWidget* viewport = List()->viewport();
    const QPoint point = viewport->mapFromGlobal(QPoint(x, y));
    if (!viewport->rect().contains(point))
        return nullptr;
    // A point inside the viewport need not lie on a row; child() answers null for an index outside
    // the list.
    return child(List()->ItemAtPos(point));
}

QAccessibleInterface* TAccessibleListBox::focusChild() const
{
    // Keyboard focus is on the list widget itself, so the current row is reported in its place.
    // Without a current row Qt's own answer is used.
    if (List()->hasFocus() && List()->ItemIndex() >= 0)
        return child(List()->ItemIndex());
    return QAccessibleWidget::focusChild();
}

QString TAccessibleListBox::RowName(int row) const
{
    return List()->RowText(row);
}

QString TAccessibleListBox::RowDescription(int) const
{
    return {};
}

void TAccessibleListBox::AddRowState(int, QAccessible::State&) const {}

QStringList TAccessibleListBox::RowActions(int) const
{
    if (List()->MultiSelect())
        return {setFocusAction(), toggleAction()};
    return {setFocusAction()};
}

void TAccessibleListBox::DoRowAction(int row, const QString& action)
{
    TCustomListBox* list = List();
    if (action == setFocusAction()) {
        // Focus goes first: SelectionChanged announces a new current row only while the list has
        // the focus.
        list->setFocus(Qt::OtherFocusReason);
        list->SetItemIndex(row);
    } else if (action == toggleAction() && list->MultiSelect()) {
        list->SetSelected(row, !list->Selected(row));
    }
}

void TAccessibleListBox::TakeSnapshot()
{
    // Records the state without sending events, so what is stored here counts as already known.
    const TCustomListBox* list = List();
    FSelected.assign(size_t(list->Count()), false);
    for (int row = 0; row < list->Count(); ++row)
        FSelected[size_t(row)] = list->Selected(row);
    FCurrent = list->ItemIndex();
}

void TAccessibleListBox::Announce(QAccessible::Event type, int row)
{
    QAccessibleEvent event(List(), type);
    // Row -1 stands for the list itself and not for one of its children.
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void TAccessibleListBox::RowsReplaced()
{
    // The old row objects go before the event is sent, since a tool may ask for children while
    // handling it. It would otherwise be given an object made for an item that is no longer there.
    for (const auto& [row, id] : FRows)
        QAccessible::deleteAccessibleInterface(id);
    FRows.clear();
    // The selection of the new rows is taken as known; the reorder event already makes a tool read
    // the list again.
    TakeSnapshot();
    QAccessibleEvent event(List(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void TAccessibleListBox::RowSelectionChanged(int row)
{
    // Without MultiSelect the row selected is the current one: another row
    // lost its selection and the focus mark moved.
    if (!List()->MultiSelect() || size_t(row) >= FSelected.size()) {
        SelectionChanged();
        return;
    }
    const bool selected = List()->Selected(row);
    // A row set to the state it already had causes no event.
    if (selected == FSelected[size_t(row)])
        return;
    FSelected[size_t(row)] = selected;
    Announce(selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove, row);
}

void TAccessibleListBox::SelectionChanged()
{
    const TCustomListBox* list = List();
    const int count = list->Count();
    // After a change of size the old flags cannot be matched to rows, so all are cleared and each
    // row selected now counts as a change.
    if (FSelected.size() != size_t(count))
        FSelected.assign(size_t(count), false);
    int changed = 0;
    int changedRow = -1;
    for (int row = 0; row < count; ++row) {
        const bool selected = list->Selected(row);
        if (selected == FSelected[size_t(row)])
            continue;
        // Stored before anything is announced, so that a further call caused by an event does not
        // find the same difference again. Moving a single selection from row 2 to row 5 changes
        // two flags: one SelectionWithin is sent, then Focus for row 5 if the list has the focus.
        FSelected[size_t(row)] = selected;
        ++changed;
        changedRow = row;
    }
    // One row: its own event. More (All, Ctrl+A, a range): one event for the
    // list, which a screen reader answers by reading the selection anew,
    // instead of one per row, each of them a round trip on the bus.
    if (changed == 1)
        Announce(FSelected[size_t(changedRow)] ? QAccessible::SelectionAdd : QAccessible::SelectionRemove, changedRow);
    else if (changed > 1)
        Announce(QAccessible::SelectionWithin, -1);
    if (list->ItemIndex() == FCurrent)
        return;
    // Remembered even while the list lacks the focus. The move is not announced then; FocusGained
    // names the current row when the focus arrives.
    FCurrent = list->ItemIndex();
    if (list->hasFocus() && FCurrent >= 0)
        Announce(QAccessible::Focus, FCurrent);
}

void TAccessibleListBox::FocusGained()
{
    // Qt announces the list as focused only after its focus-in handler.
    InputGate().Post(List(), [list = QPointer<TCustomListBox>(List())] {
        if (!list || !list->hasFocus() || list->ItemIndex() < 0)
            return;
        // Assistive technology may have been switched off since the post; the lookup below could
        // then create a description nobody needs.
        if (!QAccessible::isActive())
            return;
        if (auto* self = dynamic_cast<TAccessibleListBox*>(QAccessible::queryAccessibleInterface(list.data())))
            self->Announce(QAccessible::Focus, list->ItemIndex());
    });
}

TAccessibleFileList::TAccessibleFileList(TFileListBox* list) : TAccessibleListBox(list, QStringLiteral("Files")) {}

TFileListBox* TAccessibleFileList::FileList() const
{
    return static_cast<TFileListBox*>(List());
}

QString TAccessibleFileList::Description() const
{
    return FileList()->Directory();
}

QAccessibleInterface* ListInterface(QWidget* widget)
{
    // Derived lists are tried before TCustomListBox, because a cast to the base class also
    // succeeds for them and would lose their descriptions and row actions.
    if (auto* directories = qobject_cast<TDirectoryListBox*>(widget))
        return new TAccessibleDirectoryList(directories);
    if (auto* files = qobject_cast<TFileListBox*>(widget))
        return new TAccessibleFileList(files);
    if (auto* list = qobject_cast<TCustomListBox*>(widget))
        return new TAccessibleListBox(list, QString());
    return nullptr;
}
