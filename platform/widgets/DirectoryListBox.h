#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QPixmap>
#include <QPointer>

#include "platform/system/DirectoryRows.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/ListBox.h"

// The directory list: the directories from the root down to the current one,
// and the current one's subdirectories. Opening an entry (a double click, or
// Enter) makes it the current directory. The list's directory is always the
// process's current directory and, when a file list is linked, the file
// list's directory too.
class TDirectoryListBox : public TCustomListBox {
    Q_OBJECT

public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // Byte for byte as the system reports it, and decoded for showing.
    const QByteArray& DirectoryName() const { return FDirectory; }
    QString Directory() const;
    // The directory (a relative one against the list's own) becomes the
    // process's current directory, the list's and the file list's, and the
    // drive selector shows its volume. When any of that fails, EInOutError is
    // raised, every list keeps its directory, and the process's current
    // directory is the file list's (or, without one, this list's) again.
    void SetDirectory(const QByteArray& directory);
    void SetDirectory(const QString& directory);
    // The volume's own directory becomes the list's: EInOutError 15 ("Invalid
    // drive") when the volume cannot be made current, the lists unchanged.
    void SetDrive(const QString& root);

    // Subdirectories whose names begin with "." are listed only when shown.
    // Another value re-reads the rows.
    bool ShowHidden() const { return FShowHidden; }
    void SetShowHidden(bool showHidden);
    // Reads the rows of the list's directory afresh, entering it again; does
    // nothing before the window exists. EInOutError, with the rows kept and
    // the directory current before current again, when it cannot be read.
    void ReadDirectoryNames();

    TFileListBox* FileList() const { return FFileList; }
    // The file list takes the list's directory at once and follows it.
    void SetFileList(TFileListBox* fileList);

    const std::vector<TDirectoryRow>& Rows() const { return FRows; }
    // Opens the directory of the current entry; nothing without one.
    void OpenCurrent();

    void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

    // Called with the list's directory after every setting of it, so that a
    // drive selector shows the volume that holds it.
    using TDriveFollower = std::function<void(const QByteArray& directory)>;
    void SetDriveFollower(TDriveFollower follower) { FDriveFollower = std::move(follower); }

protected:
    void CreateWnd() override;
    void DrawRow(int index, const TRect& rect, TOwnerDrawState state) override;
    QString RowText(int index) const override;
    void DblClick() override;
    void keyPressEvent(QKeyEvent* event) override;
    // The list's directory has changed.
    virtual void Change();

private:
    std::vector<TDirectoryRow> ReadRows(const QByteArray& directory) const;
    // EListError outside the rows.
    const TDirectoryRow& Row(int index) const;
    void TakeRows(std::vector<TDirectoryRow>&& rows);

    QByteArray FDirectory;
    std::vector<TDirectoryRow> FRows;
    QPointer<TFileListBox> FFileList;
    TDriveFollower FDriveFollower;
    bool FShowHidden = false;
    QPixmap FClosedFolder;
    std::function<void()> FOnChange;
};
