#pragma once

#include <memory>

#include <QByteArray>
#include <QByteArrayList>

#include "app/WipeRun.h"
#include "platform/widgets/Forms.h"

class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QObject;
class TBevel;
class TBitBtn;
class TDirectoryListBox;
class TDriveComboBox;
class TExtFileListBox;
class TFileServices;
class TProgress;
class TShell;
class TDirectoryWatch;

// The main window: the drive selector, directory list and detail file list
// linked so that all three show the process's current directory, the gauge,
// and the Delete, View, All, About and Exit buttons. The Delete command runs
// in a TWipeRun, which reaches the controls it needs from the loop's thread.
class TForm1 : public TForm {
    Q_OBJECT

public:
    // The lists start in the process's current directory. The Delete command
    // works on files through the given services, or by default the system's.
    explicit TForm1(TFileServices& files);
    TForm1();
    ~TForm1() override;

    // The controls, owned by the window, in the layout's declaration order.
    TDirectoryListBox* DirectoryListBox1 = nullptr;
    TDriveComboBox* DriveComboBox1 = nullptr;
    TBitBtn* deletebutton = nullptr;
    TExtFileListBox* Filelistbox1 = nullptr;
    TBitBtn* viewbutton = nullptr;
    TBevel* Bevel1 = nullptr;
    TBitBtn* exitbutton = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TProgress* Progress1 = nullptr;
    TBitBtn* selectallbutton = nullptr;

    void changeattrib(QByteArray name);
    void gettotal();
    void deletebuttonClick(QObject* Sender);
    void viewbuttonClick(QObject* Sender);
    void exitbuttonClick(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void BitBtn1Click(QObject* Sender);
    void selectallbuttonClick(QObject* Sender);

    // F5: both lists read afresh, the file list's selection kept for the
    // entries that remain. The file list also follows changes on disk by
    // itself, from the event loop, but never while the Delete command runs.
    void RereadLists();
    // Ctrl+H: whether both lists show the names that begin with "."; hidden
    // at first. The file list keeps its selection.
    bool ShowHidden() const;
    void SetShowHidden(bool showHidden);

    // Selects exactly the named files of the file list, the first of them
    // current; names the list does not show are passed over.
    void SelectFiles(const QByteArrayList& names);
    // Files dropped on the window are taken as files named on the command
    // line: their folder is listed with exactly them selected (a dropped
    // folder is listed), nothing wiped. A drop that the command line would
    // refuse fails with its reason.
    void OpenDropped(const QByteArray& uriList);
    // Whether the window takes a drop now: not while Delete runs.
    bool TakesDrops() const;
    // Whether it takes this drop: a list of files, now.
    bool TakesDrop(const QMimeData& data) const;

    // Told of each file of every Delete command; none by default.
    void SetWipeObserver(TWipeObserver* observer) { FWipeRun->Command().SetObserver(observer); }

    // Where View hands the file to be opened; the desktop's associations
    // unless replaced.
    TShell& Shell() const { return *FShell; }
    void SetShell(std::unique_ptr<TShell> shell);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    TBitBtn* CreateButton(int left, int top, int width, int height, const char* caption, int tabOrder,
                          const char* picture);

    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // After the file list was read again: the folder it holds may have been
    // renamed, or its old path taken, since it was listed. The directory list
    // moves to the path that folder has now, so that both lists and the
    // current directory are one folder.
    void FollowListedFolder();
    // The file list read afresh with its selection kept, for F5 and for a
    // change seen on disk; then FollowListedFolder.
    void RereadFileListKeepingSelection();

    // Rebuilds the file list from the folder it listed, with nothing
    // selected; then FollowListedFolder.
    void RereadFileList();

    TFileServices& FFiles;
    std::unique_ptr<TShell> FShell;
    // Re-reads the file list when its directory changes on disk.
    std::unique_ptr<TDirectoryWatch> FWatch;
    std::unique_ptr<TWipeRun> FWipeRun;
};

extern TForm1* Form1;
