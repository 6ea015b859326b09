/*
 * Shows one directory as rows and keeps the process's current directory in step with it. Changing
 * the directory, file type or mask, or creating the window, leads to a fresh listing: FDirectory
 * makes the directory current and runs a callback that lists it, and TakeEntries then swaps in the
 * result and reports the change. Until the window exists only the settings and the directory are
 * kept. Drawing and the name queries read the stored entries by row index and do not go back to
 * the disk.
 */
#include "platform/widgets/FileListBox.h"

#include <QFile>

#include "platform/paint/Pictures.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "platform/system/VisibleName.h"

TFileListBox::TFileListBox(QWidget* parent)
    : TCustomListBox(parent), FExecutable(QPixmap::fromImage(LoadPicture(QStringLiteral("executable.xpm")))),
      FClosedFolder(QPixmap::fromImage(LoadPicture(QStringLiteral("closedfolder.xpm")))),
      FUnknownFile(QPixmap::fromImage(LoadPicture(QStringLiteral("unknownfile.xpm"))))
{
}

void TFileListBox::SetPictures(QPixmap executable, QPixmap closedFolder, QPixmap unknownFile)
{
    // A null pixmap is allowed: the row is then drawn without a picture and its text starts at 2.
    FExecutable = std::move(executable);
    FClosedFolder = std::move(closedFolder);
    FUnknownFile = std::move(unknownFile);
    viewport()->update();
}

void TFileListBox::SetFileType(TFileType fileType)
{
    if (fileType == FFileType)
        return;
    FFileType = fileType;
    ReadFileNames();
}

void TFileListBox::SetMask(const QString& mask)
{
    if (mask == FMask)
        return;
    FMask = mask;
    ReadFileNames();
}

void TFileListBox::SetShowGlyphs(bool showGlyphs)
{
    if (showGlyphs == FShowGlyphs)
        return;
    FShowGlyphs = showGlyphs;
    viewport()->update();
}

QString TFileListBox::Directory() const
{
    return QFile::decodeName(DirectoryName());
}

void TFileListBox::SetDirectory(const QString& directory)
{
    SetDirectory(QFile::encodeName(directory));
}

void TFileListBox::SetDirectory(const QByteArray& directory)
{
    const QByteArray target = ResolvePath(DirectoryName(), directory);
    // Names differing only in case are different directories here.
    if (target == DirectoryName())
        return;
    // Before the window exists there is nothing to list.
    if (!HandleAllocated()) {
        // The directory still becomes the list's own, with no reader passed; CreateWnd lists it
        // later.
        FDirectory.Enter(target, nullptr);
        return;
    }
    // The listing is gathered in a local, and TakeEntries is reached only if Enter returns. An
    // exception from either step therefore leaves FEntries and the rows as they were.
    std::vector<TListedEntry> listed;
    FDirectory.Enter(target, [&](const QByteArray&) { listed = ListCurrentDirectory(); });
    TakeEntries(std::move(listed));
}

QByteArray TFileListBox::FileNameBytes() const
{
    const int index = ItemIndex();
    // The current entry can be unselected, so an index of 0 or more is not enough to name a file.
    if (index < 0 || !Selected(index))
        return QByteArray();
    return JoinPath(DirectoryName(), Entry(index).Name);
}

void TFileListBox::ReadFileNames()
{
    if (!HandleAllocated())
        return;
    std::vector<TListedEntry> listed;
    FDirectory.Reread([&](const QByteArray&) { listed = ListCurrentDirectory(); });
    TakeEntries(std::move(listed));
}

void TFileListBox::Reread()
{
    // Must be taken before the read, which replaces the entries that the names come from. OnChange
    // fires inside ReadFileNames, so its handler runs before the selection is put back.
    const TNamedSelection selection = SelectionByName();
    ReadFileNames();
    SelectByName(selection);
}

TNamedSelection TFileListBox::SelectionByName() const
{
    TNamedSelection selection;
    for (int index = 0; index < Count(); ++index)
        if (Selected(index))
            selection.Names.insert(ItemName(index));
    if (ItemIndex() >= 0)
        selection.Current = ItemName(ItemIndex());
    selection.TopIndex = TopIndex();
    return selection;
}

void TFileListBox::SelectByName(const TNamedSelection& selection)
{
    // Stays -1 when the remembered name is empty or no longer listed; the current entry is then
    // left as it is.
    int current = -1;
    for (int index = 0; index < Count(); ++index) {
        SetSelected(index, selection.Names.contains(ItemName(index)));
        if (!selection.Current.isEmpty() && ItemName(index) == selection.Current)
            current = index;
    }
    if (current >= 0)
        SetItemIndex(current);
    // Comes last so that the remembered first row has the final say over the scroll position,
    // after the current entry is set.
    if (selection.TopIndex >= 0)
        SetTopIndex(selection.TopIndex);
}

std::vector<TListedEntry> TFileListBox::ListCurrentDirectory() const
{
    return ListDirectory(".", FFileType, TFileMask(FMask));
}

void TFileListBox::TakeEntries(std::vector<TListedEntry>&& listed)
{
    FEntries.clear();
    FEntries.reserve(listed.size());
    for (TListedEntry& entry : listed)
        FEntries.push_back(TEntry{std::move(entry.Name), entry.Directory, PictureFor(entry)});
    // clear keeps the capacity of a longer earlier listing; this asks for the surplus to be given
    // back.
    FEntries.shrink_to_fit();
    // The entries are already in place here, because drawing a row looks them up by index. Listed
    // runs before Change, so a derived class can update its own state before the OnChange handler
    // looks at the list.
    SetCount(int(FEntries.size()));
    Listed();
    Change();
}

TFileListBox::TPicture TFileListBox::PictureFor(const TListedEntry& entry)
{
    if (entry.Directory)
        return TPicture::ClosedFolder;
    // The extension runs from the last dot and is compared with case: "a.b.exe" gives ".exe" and
    // Executable, while "A.EXE" or a name without a dot gives UnknownFile.
    const int dot = entry.Name.lastIndexOf('.');
    if (dot >= 0) {
        const QByteArray extension = entry.Name.mid(dot);
        if (extension == ".exe" || extension == ".com" || extension == ".bat" || extension == ".pif")
            return TPicture::Executable;
    }
    return TPicture::UnknownFile;
}

const TFileListBox::TEntry& TFileListBox::Entry(int index) const
{
    // Raises EListError for an index outside the entries; without it, -1 would turn into a huge
    // size_t below.
    CheckListIndex(index, int(FEntries.size()));
    return FEntries[size_t(index)];
}

QString TFileListBox::ItemText(int index) const
{
    const TEntry& entry = Entry(index);
    const QString name = VisibleName(entry.Name);
    return entry.Directory ? QLatin1Char('[') + name + QLatin1Char(']') : name;
}

const QByteArray& TFileListBox::ItemName(int index) const
{
    return Entry(index).Name;
}

bool TFileListBox::IsDirectoryEntry(int index) const
{
    return Entry(index).Directory;
}

const QPixmap& TFileListBox::ItemPicture(int index) const
{
    switch (Entry(index).Picture) {
    case TPicture::Executable:
        return FExecutable;
    case TPicture::ClosedFolder:
        return FClosedFolder;
    case TPicture::UnknownFile:
        return FUnknownFile;
    case TPicture::None:
        break;
    }
    // A member and not a temporary, since the caller receives a reference.
    return FNone;
}

QString TFileListBox::RowText(int index) const
{
    return ItemText(index);
}

QString TFileListBox::RowToolTip(int index) const
{
    return ItemText(index);
}

void TFileListBox::CreateWnd()
{
    ReadFileNames();
}

void TFileListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState)
{
    DrawEntry(index, rect, ItemText(index));
}

int TFileListBox::NameOffset(int index) const
{
    const QPixmap& picture = ItemPicture(index);
    // The picture starts 2 pixels in, so 6 leaves a gap of 4 after it: a picture 16 wide puts the
    // text at 22.
    return FShowGlyphs && !picture.isNull() ? picture.width() + 6 : 2;
}

void TFileListBox::DrawEntry(int index, const TRect& rect, const QString& text)
{
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    const QPixmap& picture = ItemPicture(index);
    // Centres the picture in the row: with Top 20, Bottom 36 and a height of 12 it is drawn at (56
    // - 12) / 2 = 22.
    if (FShowGlyphs && !picture.isNull())
        canvas.DrawTransparent(rect.Left + 2, (rect.Top + rect.Bottom - picture.height()) / 2, picture);
    canvas.TextOut(rect.Left + NameOffset(index), rect.Top, text);
}

void TFileListBox::Click()
{
    // The base class handles the click first, so OnChange handlers run after it.
    TCustomListBox::Click();
    Change();
}

void TFileListBox::Change()
{
    if (FOnChange)
        FOnChange();
}
