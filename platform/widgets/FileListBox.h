#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include "platform/system/DirectoryListing.h"
#include "platform/system/ListedDirectory.h"
#include "platform/widgets/ListBox.h"

// The files of one directory, sorted, in rows of one fixed height. The list's
// directory is the process's current directory after every change of
// directory and every re-read, so the bare entry names resolve against it.
class TFileListBox : public TCustomListBox {
    Q_OBJECT

public:
    explicit TFileListBox(QWidget* parent = nullptr);

    TFileType FileType() const { return FFileType; }
    void SetFileType(TFileType fileType);
    const QString& Mask() const { return FMask; }
    void SetMask(const QString& mask);
    bool ShowGlyphs() const { return FShowGlyphs; }
    void SetShowGlyphs(bool showGlyphs);

    // The listed directory as the system reports it: an absolute path, "/"
    // at the root; byte for byte, and decoded for showing.
    const QByteArray& DirectoryName() const { return FDirectory.Path(); }
    QString Directory() const;
    // A different directory (relative ones against the list's own) becomes
    // the process's current directory and is listed. On failure EInOutError
    // is raised and the list keeps its directory and entries.
    void SetDirectory(const QByteArray& directory);
    void SetDirectory(const QString& directory);

    // The full name of the current entry; empty when there is none or it is
    // not selected.
    QByteArray FileNameBytes() const;
    QString FileName() const;

    // Makes the list's directory current and lists it afresh: nothing
    // selected and no current entry afterwards; then OnChange. Does nothing
    // before the window exists. EInOutError, with the entries kept, when the
    // directory cannot be made current or read.
    void ReadFileNames();
    // Makes current the very directory whose entries the list holds, even if
    // its path has since been renamed or taken by another directory, so that
    // the bare entry names cannot resolve among files the list never showed.
    // By path before the window exists; EInOutError when the system refuses.
    void MakeListedDirectoryCurrent() const;

    // The entry's text as shown ("[name]" for a directory), its name byte for
    // byte as on disk, and its kind. EListError outside the list.
    QString ItemText(int index) const;
    const QByteArray& ItemName(int index) const;
    bool IsDirectoryEntry(int index) const;
    // The picture given to the entry when it was listed; null when none.
    const QPixmap& ItemPicture(int index) const;

    void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

protected:
    void CreateWnd() override;
    void DrawRow(int index, const TRect& rect, TOwnerDrawState state) override;
    QString RowText(int index) const override;
    void Click() override;
    virtual void Change();
    // Puts other pictures in place of the three loaded at construction.
    void SetPictures(QPixmap executable, QPixmap closedFolder, QPixmap unknownFile);

private:
    enum class TPicture : std::uint8_t { None, Executable, ClosedFolder, UnknownFile };
    struct TEntry {
        QByteArray Name;
        bool Directory = false;
        TPicture Picture = TPicture::None;
    };

    const TEntry& Entry(int index) const;
    std::vector<TListedEntry> List(const QByteArray& directory) const;
    // The listing becomes the list's entries; then OnChange.
    void TakeEntries(std::vector<TListedEntry>&& listed);
    static TPicture PictureFor(const TListedEntry& entry);

    TFileType FFileType = ftNormal;
    QString FMask = QStringLiteral("*.*");
    bool FShowGlyphs = false;
    TListedDirectory FDirectory;
    std::vector<TEntry> FEntries;
    QPixmap FExecutable;
    QPixmap FClosedFolder;
    QPixmap FUnknownFile;
    QPixmap FNone;
    std::function<void()> FOnChange;
};
