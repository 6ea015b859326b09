#include "app/About.h"

#include <QFontMetrics>

#include "app/ProgramIcon.h"
#include "platform/widgets/Accelerator.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"

TAboutBox* AboutBox = nullptr;

namespace {

// The face of the four lines and of the OK button, in place of the window's font.
const TFont LabelFont{QStringLiteral("MS Sans Serif"), -11, clBlack, true};

void PlaceLabel(TLabel* label, int left, int top, int width, int height, const QString& caption)
{
    label->SetBounds(left, top, width, height);
    label->SetCaption(caption);
    label->SetFont(LabelFont);
}

// The layout's label boxes were sized to their texts in the face they were
// designed with; the face that stands in for it here sets the same texts
// narrower or wider. Each box is fitted to its text on one line about the
// centre of its stored box, so the lines stay centred on one another.
void CentreOnText(TLabel* label)
{
    const QRect stored = label->geometry();
    const QString text = DisplayCaption(label->Caption()).Text;
    const int width = QFontMetrics(label->font()).boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text).width();
    label->SetBounds(CentredLeft(stored.x(), stored.width(), width), stored.y(), width, stored.height());
}

} // namespace

int CentredLeft(int left, int storedWidth, int width)
{
    // Twice the centre, so that an odd stored width loses nothing.
    const int centreTwice = 2 * left + storedWidth;
    return (centreTwice - width) / 2;
}

TAboutBox::TAboutBox()
{
    SetCaption(QStringLiteral("About"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The stored place holds only until the first showing centres the box.
    SetBounds(238, 104, Width(), Height());
    SetClientSize(298, 213);
    SetFont(TFont{QStringLiteral("System"), -13, clWindowText, false});
    SetPixelsPerInch(96);
    SetTextHeight(16);

    Panel1 = new TPanel(this);
    Panel1->SetBounds(8, 8, 281, 161);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetBevelInner(bvRaised);
    SetTabOrder(Panel1, 0);

    ProgramIcon = new TImage(Panel1);
    ProgramIcon->SetBounds(8, 8, 65, 57);
    ProgramIcon->SetIcon(::ProgramIcon());
    ProgramIcon->SetStretch(true);
    ProgramIcon->setAccessibleName(QStringLiteral("Vivivodod"));

    ProductName = new TLabel(Panel1);
    PlaceLabel(ProductName, 105, 16, 71, 13, QStringLiteral("Vivivodod"));
    Version = new TLabel(Panel1);
    PlaceLabel(Version, 104, 40, 72, 13, QStringLiteral("Version 1.00"));
    Copyright = new TLabel(Panel1);
    PlaceLabel(Copyright, 55, 80, 170, 13, QStringLiteral("Copyright © 2026 the Vivivodod developers"));
    Comments = new TLabel(Panel1);
    PlaceLabel(Comments, 112, 104, 56, 13, QStringLiteral("FreeWare"));
    Comments->SetWordWrap(true);

    OKButton = new TBitBtn(this);
    OKButton->SetBounds(111, 178, 77, 27);
    OKButton->SetKind(bkOK);
    OKButton->SetMargin(2);
    OKButton->SetSpacing(-1);
    OKButton->SetFont(LabelFont);
    OKButton->SetOnClick([this](QObject* sender) { OKButtonClick(sender); });
    SetTabOrder(OKButton, 1);

    SetActiveControl(OKButton);
    Loaded();

    for (TLabel* label : {ProductName, Version, Copyright, Comments})
        CentreOnText(label);
}

TAboutBox::~TAboutBox()
{
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::OKButtonClick(QObject*)
{
    // The button has already left its modal result (OK) in the box.
    Close();
}
