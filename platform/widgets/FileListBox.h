#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QPixmap>
#include <QSet>
#include <QString>

#include "platform/system/DirectoryListing.h"
#include "platform/system/ListedDirectory.h"
#include "platform/widgets/ListBox.h"

// Which entries of a file list are selected, by their names, so that the
// selection can outlast a re-read: the names selected, the current entry's
// name (empty for none) and the first row shown (-1: wherever the current
// entry shows).
struct TNamedSelection {
    QSet<QByteArray> Names;
    QByteArray Current;
    int TopIndex = -1;
};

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

    // Makes the list's directory current and lists it afresh: nothing
    // selected and no current entry afterwards; then OnChange. The directory
    // is the one last listed, under the path it has now (see
    // TListedDirectory::Reread). Does nothing before the window exists.
    // EInOutError, with the entries kept, when the directory cannot be made
    // current or read.
    void ReadFileNames();
    // As ReadFileNames, but the entries that remain keep their selection, the
    // current one stays current and the rows shown stay in view.
    void Reread();
    // The selection by names; and the entries of those names selected (all
    // others not) and the named one current, names the list does not show
    // passed over.
    TNamedSelection SelectionByName() const;
    void SelectByName(const TNamedSelection& selection);
    // The folder the entries were read from, held for naming them wherever
    // its path leads now (TListedDirectory::OpenFolder).
    TFolder OpenListedFolder() const { return FDirectory.OpenFolder(); }

    // The entry's text as shown ("[name]" for a directory; the name made
    // visible by VisibleName, so that no two entries read alike), its name
    // byte for byte as on disk, and its kind. EListError outside the list.
    QString ItemText(int index) const;
    const QByteArray& ItemName(int index) const;
    bool IsDirectoryEntry(int index) const;
    // The picture given to the entry when it was listed; null when none.
    const QPixmap& ItemPicture(int index) const;

    void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

protected:
    void CreateWnd() override;
    void DrawRow(int index, const TRect& rect, TOwnerDrawState state) override;
    // The row drawing with another text for the entry: the background, the
    // picture when ShowGlyphs is on, then the text NameOffset pixels in.
    void DrawEntry(int index, const TRect& rect, const QString& text);
    // Where the entry's text begins from the row's left edge: 2, or right of
    // its picture when ShowGlyphs is on.
    int NameOffset(int index) const;
    QString RowText(int index) const override;
    // The entry's whole text, for a row too narrow to show all of it.
    QString RowToolTip(int index) const override;
    void Click() override;
    virtual void Change();
    // The entries were listed afresh, just before OnChange.
    virtual void Listed() {}
    // Lists the process's current directory, which is the listed one when it
    // is called: by "." and not by its path, which another program may point
    // at another directory at any moment.
    virtual std::vector<TListedEntry> ListCurrentDirectory() const;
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
