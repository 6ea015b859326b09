/*
 * Describes the gauge and the detail file list to Qt's accessibility layer. Installation registers
 * a factory, and when Qt needs an interface for an object the factory picks the adapter by the
 * object's class. The adapters keep no copy of the control's data: each query reads the widget
 * again, so an answer reflects its present position, settings or row texts.
 */
#include "controls/AccessibleControls.h"

#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>

#include "controls/ExtFile.h"
#include "controls/Progress.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/AccessibleList.h"
#include "platform/widgets/AccessibleState.h"

namespace {

// Read-only: the gauge follows the program, not the user.
class TAccessibleProgress : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TAccessibleProgress(TProgress* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? QStringLiteral("Progress") : widget()->accessibleName();
        case QAccessible::Value:
            return QString::number(Gauge()->Position());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override { return ControlState(*this); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // QAccessibleWidget knows nothing of the value interface added here, so without this
        // branch a client would find no value or range. The cast must come before the conversion
        // to void*, because the second base lies at a different address from the first.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return int(Gauge()->Position()); }
    // Required by the interface, but a client's request to change the value is dropped.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return int(Gauge()->Max()); }
    QVariant minimumValue() const override { return int(Gauge()->Min()); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TProgress* Gauge() const { return static_cast<TProgress*>(widget()); }
};

// A row reads as it is drawn: "name, size, date, time", leaving out the
// columns switched off and the texts that are not drawn (an empty size).
class TAccessibleExtFileList : public TAccessibleFileList {
public:
    explicit TAccessibleExtFileList(TExtFileListBox* list) : TAccessibleFileList(list) {}

    QString RowName(int row) const override
    {
        const TExtFileListBox& list = *static_cast<TExtFileListBox*>(FileList());
        QStringList parts{TAccessibleFileList::RowName(row)};
        const TExtFileListBox::TRowTexts columns = list.RowTexts(row);
        if (columns.Shown) {
            // RowTexts fills in the texts even of hidden columns, so the switches are tested here.
            // With the date off, a row may read "A.TXT, 1,234, 10:58:58"; a directory has Shown
            // false and reads as its name alone.
            for (const auto& [shown, text] :
                 {std::pair{list.ShowSize(), columns.Size}, std::pair{list.ShowDate(), columns.Date},
                  std::pair{list.ShowTime(), columns.Time}})
                if (shown && !text.isEmpty())
                    parts << text;
        }
        return parts.join(QStringLiteral(", "));
    }
};

QAccessibleInterface* ControlsInterface(const QString&, QObject* object)
{
    if (auto* list = qobject_cast<TExtFileListBox*>(object))
        return new TAccessibleExtFileList(list);
    if (auto* gauge = dynamic_cast<TProgress*>(object))
        return new TAccessibleProgress(gauge);
    // Null tells Qt to go on to the factories installed earlier.
    return nullptr;
}

} // namespace

void InstallControlsAccessibility()
{
    // The static's initializer runs on the first call only, so repeated calls do not register the
    // factory again.
    static const bool installed = [] {
        InstallAccessibility();
        QAccessible::installFactory(ControlsInterface);
        return true;
    }();
    (void)installed;
}
