#pragma once

#include <functional>
#include <vector>

#include <QComboBox>
#include <QPointer>

#include "platform/system/Drives.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/Events.h"

// The drive selector: a drop-down list of the mounted volumes, showing the
// volume that holds the process's current directory. Choosing another volume
// makes that volume's own current directory the process's current directory.
class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    using TVolumeSource = std::function<std::vector<TVolume>()>;

    explicit TDriveComboBox(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    // The root of the volume shown.
    QString Drive() const { return FDrive; }
    // Makes the volume current. When it cannot be made current, raises
    // EInOutError 15 ("Invalid drive") and keeps the volume shown before and
    // the process's current directory.
    void SetDrive(const QString& root);

    // The directory list that shows the chosen volume's directory.
    TDirectoryListBox* DirList() const { return FDirList; }
    void SetDirList(TDirectoryListBox* dirList);
    // Shows the volume that holds the directory, which has become current by
    // another way (the directory list), and remembers it as that volume's.
    void FollowDirectory(const QByteArray& directory);

    // Where the list of volumes comes from (the mount table unless replaced);
    // replacing it reads the list again and shows the volume that holds the
    // process's current directory.
    void SetVolumeSource(TVolumeSource source);
    const std::vector<TVolume>& Volumes() const { return FVolumes; }
    // Reads the volumes again, keeping the one shown.
    void Refresh();

    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

    void showPopup() override;

private:
    void FillItems();
    void RememberCurrentDirectory();
    void ShowDrive(const QString& root);

    TVolumeSource FVolumeSource;
    std::vector<TVolume> FVolumes;
    QString FDrive;
    QPointer<TDirectoryListBox> FDirList;
    TNotifyEvent FOnChange;
};
