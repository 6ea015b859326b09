#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QByteArrayList>

#include "app/DeleteCommand.h"
#include "app/WindowOnLoopThread.h"
#include "app/WindowOperations.h"
#include "app/WipeStop.h"
#include "platform/system/NotedSignals.h"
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
// and the Delete, View, All, About and Exit buttons. It lends its controls to
// the Delete command as that command's window operations.
class TForm1 : public TForm, public TWindowOperations {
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

    // The counters of the last Delete command.
    const TDeleteCommand& DeleteCommand() const { return FDeleteCommand; }
    // Asks a running Delete command to stop at its next write (Escape, a
    // close request and the signals ask for it themselves).
    void StopDeleteCommand(TStopReason reason) { FStop.Request(reason); }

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
    void SetWipeObserver(TWipeObserver* observer) { FDeleteCommand.SetObserver(observer); }

    // Where View hands the file to be opened; the desktop's associations
    // unless replaced.
    TShell& Shell() const { return *FShell; }
    void SetShell(std::unique_ptr<TShell> shell);

    // The window operations of the Delete command.
    int EntryCount() override;
    bool EntrySelected(int index) override;
    QByteArray EntryName(int index) override;
    void SetGaugePosition(int position) override;
    void UpdateGauge() override;
    void SetScreenCursorBusy(bool busy) override;
    void SetMainWindowEnabled(bool enabled) override;
    void RereadFileList() override;
    bool AskDeleteAnyway(const QString& question) override;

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

    // After the command: what a stop or a failure asks for.
    void EndDeleteCommand(const std::exception_ptr& failure);

    // The command runs beside the loop and reaches the window through this.
    TWindowOnLoopThread FWindowOnLoop;
    TDeleteCommand FDeleteCommand;
    TStopRequest FStop;
    // Held while the window is disabled for the wipe.
    std::optional<TNotedSignals> FNotedSignals;
    std::unique_ptr<TShell> FShell;
    // Re-reads the file list when its directory changes on disk.
    std::unique_ptr<TDirectoryWatch> FWatch;
};

extern TForm1* Form1;
