#include "app/Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QString>

#include "app/About.h"
#include "app/CommandLine.h"
#include "app/DroppedFiles.h"
#include "app/ProgramIcon.h"
#include "controls/ExtFile.h"
#include "controls/Progress.h"
#include "platform/paint/Pictures.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/DirectoryWatch.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/system/FileServices.h"
#include "platform/system/OverwriteReach.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bevel.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/FocusOrder.h"
#include "platform/widgets/InputGate.h"
#include "platform/widgets/Shell.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm1(SystemFileServices()) {}

TForm1::TForm1(TFileServices& files)
    : FFiles(files), FShell(std::make_unique<TDesktopShell>()),
      // The command re-reads the list itself when it ends; a change seen
      // while it runs waits until then, and is told afterwards.
      FWatch(std::make_unique<TDirectoryWatch>([this] { RereadFileListKeepingSelection(); },
                                               [] { return InputGate().MayRunPosted(); }))
{
    SetCaption(QStringLiteral("Vivivodod"));
    SetBounds(200, 108, 515, 410);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetColor(clBtnFace);
    SetFont(TFont());
    SetIcon(ProgramIcon());
    SetPixelsPerInch(96);
    SetTextHeight(13);
    SetOnClose([this](QObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) { FormKeyDown(Sender, Key, Shift); });
    // Files dragged from a file manager onto any of the controls land here.
    setAcceptDrops(true);
    CreateControls();
    FWipeRun = std::make_unique<TWipeRun>(
        TWipeWindow{this, Filelistbox1, Progress1, FWatch.get(), [this] { RereadFileList(); }}, FFiles,
        SystemFileProbe());
    Loaded();
    // The lists' windows come with the main window's, before it is shown, so
    // that the file list holds the start directory's entries from the outset.
    // A start directory that cannot be read is reported; the window still comes up.
    RunInBoundary([this] {
        DirectoryListBox1->HandleNeeded();
        Filelistbox1->HandleNeeded();
    });
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

// The controls in creation order: it decides which button an accelerator
// letter reaches first, and the bevel, created first, lies under the others.
void TForm1::CreateControls()
{
    Bevel1 = new TBevel(this);
    Bevel1->SetBounds(9, 5, 490, 337);
    Bevel1->SetShape(bsFrame);
    Bevel1->SetStyle(bsLowered);

    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->SetBounds(16, 56, 193, 273);
    SetTabOrder(DirectoryListBox1, 6);
    DirectoryListBox1->SetItemHeight(16);

    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->SetBounds(16, 32, 169, 19);
    SetTabOrder(DriveComboBox1, 0);

    deletebutton = CreateButton(216, 10, 70, 39, "&Delete", 1, "delete.xpm");
    deletebutton->SetSpacing(1);
    deletebutton->SetOnClick([this](QObject* Sender) { deletebuttonClick(Sender); });

    Filelistbox1 = new TExtFileListBox(this);
    Filelistbox1->SetBounds(216, 56, 276, 273);
    SetTabOrder(Filelistbox1, 5);
    Filelistbox1->SetItemHeight(13);
    Filelistbox1->SetMultiSelect(true);

    viewbutton = CreateButton(285, 10, 70, 39, "&View", 2, "view.xpm");
    viewbutton->SetOnClick([this](QObject* Sender) { viewbuttonClick(Sender); });

    BitBtn1 = CreateButton(216, 352, 75, 25, "&About", 7, "about.xpm");
    BitBtn1->SetNumGlyphs(2);
    BitBtn1->SetOnClick([this](QObject* Sender) { BitBtn1Click(Sender); });

    Progress1 = new TProgress(this);
    Progress1->SetBounds(16, 8, 169, 22);
    SetTabOrder(Progress1, 8);
    Progress1->SetPosition(0);
    Progress1->SetParentColor(false);

    selectallbutton = CreateButton(354, 10, 70, 39, "&All", 3, "all.xpm");
    selectallbutton->SetOnClick([this](QObject* Sender) { selectallbuttonClick(Sender); });

    exitbutton = CreateButton(423, 10, 70, 39, "E&xit", 4, "exit.xpm");
    exitbutton->SetOnClick([this](QObject* Sender) { exitbuttonClick(Sender); });

    // References to controls are resolved once all of them exist.
    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(Filelistbox1);
    // Whatever directory the file list reads is the one watched.
    Filelistbox1->SetOnChange([this] { FWatch->SetDirectory(Filelistbox1->DirectoryName()); });
}

TBitBtn* TForm1::CreateButton(int left, int top, int width, int height, const char* caption, int tabOrder,
                              const char* picture)
{
    auto* button = new TBitBtn(this);
    button->SetBounds(left, top, width, height);
    button->SetCaption(QString::fromLatin1(caption));
    SetTabOrder(button, tabOrder);
    // A picture that is not compiled in leaves the button with its caption only.
    button->SetGlyph(LoadPicture(QLatin1String(picture)));
    return button;
}

void TForm1::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_F5 && Shift == Qt::NoModifier) {
        Key = 0;
        RereadLists();
    } else if (Key == Qt::Key_H && Shift == Qt::ControlModifier) {
        Key = 0;
        SetShowHidden(!ShowHidden());
    }
}

void TForm1::RereadLists()
{
    RereadFileListKeepingSelection();
    DirectoryListBox1->ReadDirectoryNames();
}

void TForm1::RereadFileListKeepingSelection()
{
    Filelistbox1->Reread();
    FollowListedFolder();
}

bool TForm1::ShowHidden() const
{
    return DirectoryListBox1->ShowHidden();
}

void TForm1::SetShowHidden(bool showHidden)
{
    const TNamedSelection selection = Filelistbox1->SelectionByName();
    Filelistbox1->SetFileType(showHidden ? ftNormal | ftHidden : ftNormal);
    Filelistbox1->SelectByName(selection);
    DirectoryListBox1->SetShowHidden(showHidden);
}

void TForm1::SelectFiles(const QByteArrayList& names)
{
    TNamedSelection selection;
    selection.Names = QSet<QByteArray>(names.begin(), names.end());
    if (!names.isEmpty())
        selection.Current = names.first();
    Filelistbox1->SelectByName(selection);
}

void TForm1::OpenDropped(const QByteArray& uriList)
{
    const TCommandLine request = DroppedFilesRequest(uriList);
    if (!request.OpensWindow)
        throw Exception(request.Message);
    DirectoryListBox1->SetDirectory(request.Directory);
    if (request.ShowHidden)
        SetShowHidden(true);
    SelectFiles(request.Selected);
}

bool TForm1::TakesDrops() const
{
    return Enabled();
}

bool TForm1::TakesDrop(const QMimeData& data) const
{
    return TakesDrops() && data.hasFormat(QStringLiteral("text/uri-list"));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    RunInBoundary([&] {
        if (TakesDrop(*event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    });
}

void TForm1::dropEvent(QDropEvent* event)
{
    RunInBoundary([&] {
        if (!TakesDrop(*event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        OpenDropped(event->mimeData()->data(QStringLiteral("text/uri-list")));
    });
}

void TForm1::SetShell(std::unique_ptr<TShell> shell)
{
    FShell = shell ? std::move(shell) : std::make_unique<TDesktopShell>();
}

void TForm1::changeattrib(QByteArray name)
{
    FWipeRun->Command().changeattrib(std::move(name));
}

void TForm1::gettotal()
{
    FWipeRun->Command().gettotal();
}

void TForm1::deletebuttonClick(QObject*)
{
    FWipeRun->Run();
}

void TForm1::viewbuttonClick(QObject*)
{
    const QByteArray path = Filelistbox1->FileNameBytes();
    if (!path.isEmpty())
        FShell->OpenFile(path);
}

void TForm1::exitbuttonClick(QObject*)
{
    Close();
}

void TForm1::FormClose(QObject*, TCloseAction& Action)
{
    Action = caFree;
}

void TForm1::BitBtn1Click(QObject*)
{
    // Without waiting: the main window stays usable while the box is up, and
    // a box already on the screen is only brought to the front.
    if (AboutBox)
        AboutBox->Show();
}

void TForm1::selectallbuttonClick(QObject*)
{
    Filelistbox1->SelectAll();
}

void TForm1::RereadFileList()
{
    Filelistbox1->ReadFileNames();
    FollowListedFolder();
}

void TForm1::FollowListedFolder()
{
    if (DirectoryListBox1->DirectoryName() != Filelistbox1->DirectoryName())
        DirectoryListBox1->SetDirectory(Filelistbox1->DirectoryName());
}
