/*
 * Keeps a combo box of volumes in step with the process's current directory, in both directions. A
 * user's choice goes through SetDrive, which moves the linked directory list or, without one, the
 * current directory alone; a directory set in that list comes back through FollowDirectory, which
 * finds its volume and remembers the directory for it. FDrive holds the volume shown, and the
 * display returns to it when a change fails.
 */
#include "platform/widgets/DriveComboBox.h"

#include <QDir>
#include <QFile>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent)
{
    SetVolumeSource(MountedVolumes);
    // The activated signal comes only from a user's choice, so the setCurrentIndex call in
    // ShowDrive cannot start another drive change.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunInBoundary([this, index] { SetDrive(itemData(index).toString()); }); });
}

void TDriveComboBox::SetVolumeSource(TVolumeSource source)
{
    FVolumeSource = std::move(source);
    FVolumes = FVolumeSource();
    // FDrive must be known before the next two calls: one files the current directory under it,
    // the other selects it.
    FDrive = VolumeOf(FVolumes, QDir::currentPath());
    RememberCurrentDirectory();
    FillItems();
}

void TDriveComboBox::RememberCurrentDirectory()
{
    try {
        DriveDirectories().Remember(FDrive, CurrentDirectory());
    } catch (const EInOutError&) {
        // The current directory has gone: there is nothing to come back to.
    }
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList)
{
    FDirList = dirList;
    if (dirList)
        dirList->SetDriveFollower([combo = QPointer<TDriveComboBox>(this)](const QByteArray& directory) {
            // The directory list keeps this callback and may outlive the combo box; the QPointer
            // is null by then.
            if (combo)
                combo->FollowDirectory(directory);
        });
}

void TDriveComboBox::FollowDirectory(const QByteArray& directory)
{
    FDrive = VolumeOf(FVolumes, QFile::decodeName(directory));
    DriveDirectories().Remember(FDrive, directory);
    ShowDrive(FDrive);
}

void TDriveComboBox::Refresh()
{
    FVolumes = FVolumeSource();
    FillItems();
}

void TDriveComboBox::FillItems()
{
    const QSignalBlocker quiet(this);
    clear();
    for (const TVolume& volume : FVolumes)
        addItem(volume.Name == volume.Root ? volume.Root : volume.Name + QStringLiteral("  (") + volume.Root + ')',
                volume.Root);
    ShowDrive(FDrive);
}

void TDriveComboBox::ShowDrive(const QString& root)
{
    int index = findData(root);
    // A volume that has gone stays shown while it is the current one.
    if (index < 0 && !root.isEmpty()) {
        addItem(root, root);
        index = count() - 1;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void TDriveComboBox::SetDrive(const QString& root)
{
    if (root == FDrive)
        return;
    // The directory is filed under FDrive only if it lies there; otherwise the old volume would be
    // given a directory of another one.
    if (!FDrive.isEmpty() && VolumeOf(FVolumes, QDir::currentPath()) == FDrive)
        RememberCurrentDirectory();
    try {
        if (FDirList)
            FDirList->SetDrive(root);
        else
            DriveDirectories().ChangeDrive(root);
    } catch (...) {
        // The user's choice has already moved the combo box, so it is set back before the error
        // goes on.
        ShowDrive(FDrive);
        throw;
    }
    FDrive = root;
    ShowDrive(FDrive);
    if (FOnChange)
        FOnChange(this);
}

void TDriveComboBox::showPopup()
{
    RunInBoundary([this] { Refresh(); });
    QComboBox::showPopup();
}
