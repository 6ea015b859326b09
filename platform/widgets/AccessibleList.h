#pragma once

#include <map>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>

#include "platform/widgets/ListBoxListener.h"

class QWidget;
class TCustomListBox;
class TFileListBox;

// A list as assistive technology sees it: a list named `name` whose
// children are its rows, list items that can be read, selected and acted on.
// A row's description is made when it is first asked for and lives until the
// rows are replaced. The list tells it of each change, which it turns into
// Qt's selection and focus events.
class TAccessibleListBox : public QAccessibleWidget, public TListBoxListener {
public:
    TAccessibleListBox(TCustomListBox* list, QString name);
    ~TAccessibleListBox() override;

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // What a row says: the list's text for it unless the list shows more.
    virtual QString RowName(int row) const;
    virtual QString RowDescription(int row) const;
    // States beyond selected, focused and shown.
    virtual void AddRowState(int row, QAccessible::State& state) const;
    // SetFocus makes the row the current one; Toggle selects or unselects
    // it when the list selects more than one row.
    virtual QStringList RowActions(int row) const;
    virtual void DoRowAction(int row, const QString& action);

    // Every row description made goes with the rows.
    void RowsReplaced() override;
    void RowSelectionChanged(int row) override;
    void SelectionChanged() override;
    // The current row is announced after Qt has announced the list itself.
    void FocusGained() override;

protected:
    TCustomListBox* List() const;
    // What the list shows, beyond its name.
    virtual QString Description() const { return {}; }

private:
    void Announce(QAccessible::Event type, int row);
    void TakeSnapshot();

    QString FName;
    mutable std::map<int, QAccessible::Id> FRows;
    // What assistive technology was last told.
    std::vector<bool> FSelected;
    int FCurrent = -1;
};

// The files of a directory: "Files", described by the directory's path.
class TAccessibleFileList : public TAccessibleListBox {
public:
    explicit TAccessibleFileList(TFileListBox* list);

protected:
    TFileListBox* FileList() const;
    QString Description() const override;
};

// The description of a list of the platform, or null for another widget.
QAccessibleInterface* ListInterface(QWidget* widget);
