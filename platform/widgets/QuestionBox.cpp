#include "platform/widgets/QuestionBox.h"

#include <memory>

#include <QPushButton>

#include "platform/system/SpareDescriptors.h"
#include "platform/widgets/Application.h"

QMessageBox* CreateQuestionBox(const QString& title, const QString& text, const QString& goAhead)
{
    // Created without a parent, so the caller owns the box.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton);
    box->addButton(goAhead, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

bool AskToGoAhead(const QString& title, const QString& text, const QString& goAhead)
{
    // Out of descriptors the box would show no text, or lose the display and
    // never return: no answer can be had, and the system's reason is the one
    // to report.
    RequireSpareDescriptors(kReportDescriptors);
    const std::unique_ptr<QMessageBox> box(CreateQuestionBox(title, text, goAhead));
    RunModalBox(*box);
    return box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole;
}
