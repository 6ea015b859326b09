#include "controls/ExtFile.h"

#include <algorithm>
#include <array>
#include <optional>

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
    FNarrowestName = std::int16_t(canvas.TextWidth(QStringLiteral("XXXXXXX")));
    const QString sizeSample = FSeparator ? QStringLiteral("888,888,888") : QStringLiteral("888888888");
    FSizeWidth = std::int16_t(std::max(canvas.TextWidth(sizeSample), canvas.TextWidth(SizeText(FLargestSize))));
    const TDateTime now = FClock();
    FDateWidth = std::int16_t(
        std::max(canvas.TextWidth(DateToStr(now, settings)), canvas.TextWidth(DateToStr(WidestDate(now), settings))));
    FTimeWidth = std::int16_t(
        std::max({canvas.TextWidth(TimeToStr(now, settings)), canvas.TextWidth(TimeToStr(WidestTime(10), settings)),
                  canvas.TextWidth(TimeToStr(WidestTime(22), settings))}));
}

const TFormatSettings& TExtFileListBox::Settings() const
{
    return FFormatSettings ? *FFormatSettings : FormatSettings();
}

void TExtFileListBox::Listed()
{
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
        texts.Date = DateToStr(*details.Modified, settings);
        texts.Time = TimeToStr(*details.Modified, settings);
    }
    return texts;
}

void TExtFileListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState)
{
    CalcColumnWidths();
    // The name column holds the name sample whole where the name begins,
    // right of its picture when it has one, and a gap.
    const int nameLeft = rect.Left + NameOffset(index);
    const int start = nameLeft + FNameWidth + ColumnGap;

    const TRowTexts texts = RowTexts(index);
    TCanvas& canvas = Canvas();
    const std::array<const QString*, 3> columnTexts{&texts.Size, &texts.Date, &texts.Time};
    TColumnSpecs columns{{{FShowSize, FSizeOffset, FSizePos, FSizeWidth},
                          {FShowDate, FDateOffset, FDatePos, FDateWidth},
                          {FShowTime, FTimeOffset, FTimePos, FTimeWidth}}};
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Shown && !columnTexts[i]->isEmpty())
            columns[i].Text = canvas.TextWidth(*columnTexts[i]);
    const int narrowest = nameLeft + FNarrowestName + ColumnGap;
    const TRowColumns row = PlaceColumns(columns, start, narrowest, nameLeft, rect.Left, rect.Right);

    DrawEntry(index, rect, canvas.ElidedText(ItemText(index), row.NameRight - nameLeft));
    const TRightAlignedText rightAligned(canvas.Handle());
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Shown && texts.Shown && (i == 0 || !columnTexts[i]->isEmpty()))
            canvas.TextOut(row.Edges[i], rect.Top, *columnTexts[i]);
}
