#include "controls/ExtFile.h"

#include <algorithm>
#include <array>
#include <optional>

#include "controls/ExtFileNameCut.h"
#include "platform/system/DirectoryListing.h"

namespace {

// Right-aligned text for as long as it lives; the device's alignment before
// it comes back afterwards, also when drawing fails.
class TRightAlignedText {
public:
    explicit TRightAlignedText(HDC device) : FDevice(device), FPrevious(SetTextAlign(device, TA_RIGHT)) {}
    ~TRightAlignedText() { SetTextAlign(FDevice, FPrevious); }
    TRightAlignedText(const TRightAlignedText&) = delete;
    TRightAlignedText& operator=(const TRightAlignedText&) = delete;

private:
    HDC FDevice;
    unsigned FPrevious;
};

// Today's date and time alone would make the columns too narrow on a short
// day or hour ("1/5/97", "9:05:00 am"), and a file's longer text would run
// into the column on its left. The formats have numbers only, so the widest
// texts are those with two-digit month, day and hour: 28 December of the
// current year, and 10 in the morning and in the evening for either marker
// (22 is two digits on a 24-hour clock too).
TDateTime WidestDate(TDateTime now)
{
    TDateTime date = ZeroDateTime;
    TryEncodeDate(std::max(DecodeDate(now).Year, 1), 12, 28, date);
    return date;
}

TDateTime WidestTime(int hour)
{
    TDateTime time = ZeroDateTime;
    TryEncodeTime(hour, 58, 58, 0, time);
    return time;
}

} // namespace

TExtFileListBox::TExtFileListBox(QWidget* parent) : TFileListBox(parent) {}

template <class T> void TExtFileListBox::StoreAndReread(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    ReadFileNames();
}

void TExtFileListBox::SetShowSize(bool value)
{
    StoreAndReread(FShowSize, value);
}

void TExtFileListBox::SetShowDate(bool value)
{
    StoreAndReread(FShowDate, value);
}

void TExtFileListBox::SetShowTime(bool value)
{
    StoreAndReread(FShowTime, value);
}

void TExtFileListBox::SetSizePos(std::int16_t value)
{
    StoreAndReread(FSizePos, value);
}

void TExtFileListBox::SetDatePos(std::int16_t value)
{
    StoreAndReread(FDatePos, value);
}

void TExtFileListBox::SetTimePos(std::int16_t value)
{
    StoreAndReread(FTimePos, value);
}

void TExtFileListBox::SetSeparator(bool value)
{
    StoreAndReread(FSeparator, value);
}

void TExtFileListBox::SetSizeOffset(OffsetType value)
{
    StoreAndReread(FSizeOffset, value);
}

void TExtFileListBox::SetDateOffset(OffsetType value)
{
    StoreAndReread(FDateOffset, value);
}

void TExtFileListBox::SetTimeOffset(OffsetType value)
{
    StoreAndReread(FTimeOffset, value);
}

void TExtFileListBox::CalcColumnWidths()
{
    TCanvas& canvas = Canvas();
    const TFormatSettings& settings = Settings();
    FNameWidth = std::int16_t(canvas.TextWidth(QStringLiteral("XXXXXXXX.XXX")));
    FNarrowestName = std::int16_t(canvas.TextWidth(QStringLiteral("\u2026.XXX")));
    const QString sizeSample = FSeparator ? QStringLiteral("888,888,888") : QStringLiteral("888888888");
    FSizeWidth = std::int16_t(std::max(canvas.TextWidth(sizeSample), canvas.TextWidth(SizeText(FLargestSize))));
    const TDateTime now = FClock();
    FDateWidth = std::int16_t(
        std::max(canvas.TextWidth(DateToStr(now, settings)), canvas.TextWidth(DateToStr(WidestDate(now), settings))));
    FTimeWidth = std::int16_t(
        std::max({canvas.TextWidth(TimeToStr(now, settings)), canvas.TextWidth(TimeToStr(WidestTime(10), settings)),
                  canvas.TextWidth(TimeToStr(WidestTime(22), settings))}));
    FShortTimeWidth = std::int16_t(std::max({canvas.TextWidth(ShortTimeToStr(now, settings)),
                                             canvas.TextWidth(ShortTimeToStr(WidestTime(10), settings)),
                                             canvas.TextWidth(ShortTimeToStr(WidestTime(22), settings))}));
}

const TFormatSettings& TExtFileListBox::Settings() const
{
    return FFormatSettings ? *FFormatSettings : FormatSettings();
}

void TExtFileListBox::Listed()
{
    ++FListings;
    FLargestSize = 0;
    for (int index = 0; index < Count(); ++index) {
        TFileDetails details;
        if (LookUpFile(index, details))
            FLargestSize = std::max(FLargestSize, details.Size);
    }
}

bool TExtFileListBox::LookUpFile(int index, TFileDetails& details) const
{
    return !IsDirectoryEntry(index) && LookupFile(JoinPath(DirectoryName(), ItemName(index)), details);
}

QString TExtFileListBox::SizeText(std::int64_t size) const
{
    return FSeparator ? FormatThousands(size, Settings()) : IntToStr(size);
}

TExtFileListBox::TRowTexts TExtFileListBox::RowTexts(int index) const
{
    // A directory, or a file that can no longer be looked up, keeps the
    // columns' edges but shows nothing in them; a file whose time no
    // date-time holds shows its size only. The time is the file's own to the
    // second, not the stamp's 2-second step.
    TRowTexts texts;
    TFileDetails details;
    if (!LookUpFile(index, details))
        return texts;
    texts.Shown = true;
    texts.Size = SizeText(details.Size);
    if (details.Modified) {
        const TFormatSettings& settings = Settings();
        texts.Modified = details.Modified;
        texts.Date = DateToStr(*details.Modified, settings);
        texts.Time = TimeToStr(*details.Modified, settings);
    }
    return texts;
}

TExtFileListBox::TRowLayout TExtFileListBox::LayOut(int index, const TRect& rect)
{
    // The columns begin where the name sample ends, counted from the row's
    // left edge, the picture's width and its gaps further right when one is
    // drawn; the name itself begins NameOffset pixels in.
    TRowLayout layout;
    layout.NameLeft = rect.Left + NameOffset(index);
    const QPixmap& picture = ItemPicture(index);
    const int pictureRoom = ShowGlyphs() && !picture.isNull() ? picture.width() + 6 : 0;
    const int start = rect.Left + FNameWidth + pictureRoom;

    layout.Texts = RowTexts(index);
    TCanvas& canvas = Canvas();
    TRowTexts& texts = layout.Texts;
    const std::array<const QString*, 3> columnTexts{&texts.Size, &texts.Date, &texts.Time};
    layout.Columns = TColumnSpecs{{{FShowSize, FSizeOffset, FSizePos, FSizeWidth},
                                   {FShowDate, FDateOffset, FDatePos, FDateWidth},
                                   {FShowTime, FTimeOffset, FTimePos, FTimeWidth}}};
    TColumnSpecs& columns = layout.Columns;
    const auto measureTexts = [&] {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].Shown && !columnTexts[i]->isEmpty())
                columns[i].Text = canvas.TextWidth(*columnTexts[i]);
    };
    measureTexts();
    const int narrowest = layout.NameLeft + FNarrowestName + ColumnGap;
    layout.Row = PlaceColumns(columns, start, narrowest, layout.NameLeft, rect.Left, rect.Right);
    // The name has yielded all it can: the time drops its seconds rather
    // than be cut at the edge.
    if (!layout.Row.Fits && FShowTime) {
        columns[2].Width = FShortTimeWidth;
        if (texts.Modified)
            texts.Time = ShortTimeToStr(*texts.Modified, Settings());
        measureTexts();
        layout.Row = PlaceColumns(columns, start, narrowest, layout.NameLeft, rect.Left, rect.Right);
    }
    return layout;
}

QString TExtFileListBox::ShownName(int index, const TRect& rect, const TRowLayout& layout)
{
    TCanvas& canvas = Canvas();
    const QString name = ItemText(index);
    const int room = layout.Row.NameRight - layout.NameLeft;
    const QString shown = canvas.ElidedText(name, room);
    const std::optional<TNameCut> cut = SplitCut(name, shown);
    // A cut that keeps no letter tells no row from another: the name is drawn
    // whole under the column that lies over it, as where a column covers the
    // name's beginning.
    if (shown.isEmpty() || (cut && cut->Head.isEmpty() && cut->Tail.isEmpty()))
        return name;
    if (!cut)
        return shown;
    QStringList alike;
    for (const int other : RowsCutTo(shown, rect))
        if (other != index && ItemText(other) != name)
            alike << ItemText(other);
    if (alike.isEmpty())
        return shown;
    return DistinctCut(name, alike, room, [&canvas](const QString& text) { return canvas.TextWidth(text); })
        .value_or(name);
}

const std::vector<int>& TExtFileListBox::RowsCutTo(const QString& shown, const TRect& rect)
{
    const TCutsKey key{FListings,  Count(),    rect.Left,  rect.Right,  FNameWidth,
                       FSizeWidth, FDateWidth, FTimeWidth, ShowGlyphs()};
    if (FCutsKey != key) {
        FRowsByCut.clear();
        TCanvas& canvas = Canvas();
        for (int row = 0; row < Count(); ++row) {
            const TRowLayout layout = LayOut(row, rect);
            FRowsByCut[canvas.ElidedText(ItemText(row), layout.Row.NameRight - layout.NameLeft)].push_back(row);
        }
        FCutsKey = key;
    }
    static const std::vector<int> none;
    const auto found = FRowsByCut.constFind(shown);
    return found == FRowsByCut.constEnd() ? none : *found;
}

void TExtFileListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState)
{
    CalcColumnWidths();
    const TRowLayout layout = LayOut(index, rect);
    DrawEntry(index, rect, ShownName(index, rect, layout));
    TCanvas& canvas = Canvas();
    const TRowTexts& texts = layout.Texts;
    const std::array<const QString*, 3> columnTexts{&texts.Size, &texts.Date, &texts.Time};
    const TRightAlignedText rightAligned(canvas.Handle());
    for (std::size_t i = 0; i < layout.Columns.size(); ++i)
        if (layout.Columns[i].Shown && texts.Shown && (i == 0 || !columnTexts[i]->isEmpty()))
            canvas.TextOut(layout.Row.Edges[i], rect.Top, *columnTexts[i]);
}
