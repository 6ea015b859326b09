/*
 * Shows a directory tree as indented rows and turns the opening of a row into a change of the
 * process's current directory. A new directory is resolved against the old one and entered, its
 * rows are read and the linked file list is moved; only after all that succeeds are the directory
 * and rows stored, and then the drive follower and the change handler are told. ReadRows does the
 * reading that may throw and touches no state, while TakeRows puts its result into the control.
 */
#include "platform/widgets/DirectoryListBox.h"

#include <QFile>
#include <QKeyEvent>

#include "platform/paint/Pictures.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/Drives.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"

namespace {

// How far each level of the tree stands in from the one above it.
constexpr int LevelIndent = 10;

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : TCustomListBox(parent), FDirectory(CurrentDirectory()),
      FClosedFolder(QPixmap::fromImage(LoadPicture(QStringLiteral("closedfolder.xpm"))))
{
}

QString TDirectoryListBox::Directory() const
{
    return QFile::decodeName(FDirectory);
}

void TDirectoryListBox::SetDirectory(const QString& directory)
{
    SetDirectory(QFile::encodeName(directory));
}

void TDirectoryListBox::SetDirectory(const QByteArray& directory)
{
    const QByteArray target = ResolvePath(FDirectory, directory);
    // The names the file list shows must resolve against the current
    // directory: on any failure the old one becomes current again, even when
    // its path no longer leads to it.
    QByteArray current;
    std::vector<TDirectoryRow> rows;
    // The rows are read before the file list moves, so an unreadable directory throws while the
    // file list still has its old one. FDirectory and FRows are assigned only after the callback
    // has succeeded.
    EnterDirectory(target, [&](const QByteArray& entered) {
        current = entered;
        rows = ReadRows(current);
        if (FFileList)
            FFileList->SetDirectory(current);
    });
    // Must be compared before FDirectory is overwritten. The rows are replaced and the follower is
    // called even for the same directory; Change is kept for a different one.
    const bool changed = current != FDirectory;
    FDirectory = current;
    TakeRows(std::move(rows));
    if (FDriveFollower)
        FDriveFollower(FDirectory);
    if (changed)
        Change();
}

void TDirectoryListBox::SetDrive(const QString& root)
{
    // Changing the drive makes its directory current before the lists follow.
    UndoDirectoryChangeOnFailure([&] { SetDirectory(DriveDirectories().ChangeDrive(root)); });
}

void TDirectoryListBox::SetShowHidden(bool showHidden)
{
    if (showHidden == FShowHidden)
        return;
    // Set before the read, because ReadRows picks the kinds of entry to list from this flag.
    FShowHidden = showHidden;
    ReadDirectoryNames();
}

void TDirectoryListBox::ReadDirectoryNames()
{
    if (!HandleAllocated())
        return;
    std::vector<TDirectoryRow> rows;
    EnterDirectory(FDirectory, [&](const QByteArray& entered) { rows = ReadRows(entered); });
    TakeRows(std::move(rows));
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList)
{
    FFileList = fileList;
    if (fileList)
        fileList->SetDirectory(FDirectory);
}

void TDirectoryListBox::OpenCurrent()
{
    // The path handed to SetDirectory lies inside FRows, which that call replaces through
    // TakeRows. It must be resolved into a separate value before then, as SetDirectory does with
    // its target.
    const int index = ItemIndex();
    if (index >= 0 && index < int(FRows.size()))
        SetDirectory(FRows[size_t(index)].Path);
}

std::vector<TDirectoryRow> TDirectoryListBox::ReadRows(const QByteArray& directory) const
{
    std::vector<QByteArray> subdirectories;
    const TFileType kinds = FShowHidden ? ftDirectory | ftHidden : ftDirectory;
    for (TListedEntry& entry : ListDirectory(directory, kinds, TFileMask(QStringLiteral("*.*"))))
        if (entry.Directory)
            subdirectories.push_back(std::move(entry.Name));
    return DirectoryRows(directory, std::move(subdirectories));
}

void TDirectoryListBox::TakeRows(std::vector<TDirectoryRow>&& rows)
{
    FRows = std::move(rows);
    // The rows are in place before the count changes, so that every index below the new count is
    // one that Row accepts.
    SetCount(int(FRows.size()));
    // The current directory is the last of the open rows.
    int current = -1;
    // Stops at the first row that is not open: with three open rows followed by closed ones,
    // current ends at 2. When the first row is not open, or there are no rows, it stays -1.
    for (size_t i = 0; i < FRows.size() && FRows[i].Open; ++i)
        current = int(i);
    SetItemIndex(current);
}

void TDirectoryListBox::CreateWnd()
{
    try {
        TakeRows(ReadRows(FDirectory));
    } catch (const EInOutError&) {
        // The path up from an unreadable directory still leads somewhere.
        TakeRows(DirectoryRows(FDirectory, {}));
        // The caller still learns of the failure, but the list already holds rows to go up by.
        throw;
    }
}

void TDirectoryListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState)
{
    const TDirectoryRow& row = Row(index);
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    // A row at level 2 starts 2 + 2 * 10 = 22 pixels in; a picture 16 wide then puts its text at
    // 22 + 16 + 4 = 42.
    const int left = rect.Left + 2 + row.Level * LevelIndent;
    int text = left;
    if (!FClosedFolder.isNull()) {
        canvas.DrawTransparent(left, (rect.Top + rect.Bottom - FClosedFolder.height()) / 2, FClosedFolder);
        text += FClosedFolder.width() + 4;
    }
    canvas.TextOut(text, rect.Top + (rect.Height() - canvas.TextHeight(row.Text)) / 2, row.Text);
}

QString TDirectoryListBox::RowText(int index) const
{
    return Row(index).Text;
}

const TDirectoryRow& TDirectoryListBox::Row(int index) const
{
    CheckListIndex(index, int(FRows.size()));
    return FRows[size_t(index)];
}

void TDirectoryListBox::DblClick()
{
    OpenCurrent();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Opening a directory can throw, and Qt does not support exceptions that leave an event
        // handler.
        RunInBoundary([this] { OpenCurrent(); });
        return;
    }
    TCustomListBox::keyPressEvent(event);
}

void TDirectoryListBox::Change()
{
    if (FOnChange)
        FOnChange();
}
