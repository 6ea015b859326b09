#include "controls/ExtFile.h"

#include <algorithm>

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
    const TFormatSettings& settings = FormatSettings();
    FNameWidth = std::int16_t(canvas.TextWidth(QStringLiteral("XXXXXXXX.XXX")));
    FSizeWidth =
        std::int16_t(canvas.TextWidth(FSeparator ? QStringLiteral("888,888,888") : QStringLiteral("888888888")));
    const TDateTime now = FClock();
    FDateWidth = std::int16_t(
        std::max(canvas.TextWidth(DateToStr(now, settings)), canvas.TextWidth(DateToStr(WidestDate(now), settings))));
    FTimeWidth = std::int16_t(
        std::max({canvas.TextWidth(TimeToStr(now, settings)), canvas.TextWidth(TimeToStr(WidestTime(10), settings)),
                  canvas.TextWidth(TimeToStr(WidestTime(22), settings))}));
}

std::int16_t TExtFileListBox::ColumnX(OffsetType kind, std::int16_t pos, std::int16_t x, std::int16_t width,
                                      std::int16_t left)
{
    switch (kind) {
    case OffsetType::ScreenEdge:
        return pos;
    case OffsetType::LeftEdge:
        return std::int16_t(left + pos);
    case OffsetType::Relative:
        break;
    }
    return std::int16_t(x + width + pos);
}

QString TExtFileListBox::SizeText(std::int64_t size) const
{
    return FSeparator ? FormatThousands(size, FormatSettings()) : IntToStr(size);
}

TExtFileListBox::TRowColumns TExtFileListBox::RowColumns(int index) const
{
    // A directory, or a file that can no longer be looked up, keeps the
    // columns' edges but shows nothing in them.
    TRowColumns columns;
    TFileDetails details;
    if (IsDirectoryEntry(index) || !LookupFile(JoinPath(DirectoryName(), ItemName(index)), details))
        return columns;
    TDateTime modified = ZeroDateTime;
    if (!details.StampValid)
        modified = details.Modified;
    else if (!TryFileDateToDateTime(details.Stamp, modified))
        modified = ZeroDateTime;
    const TFormatSettings& settings = FormatSettings();
    columns.Shown = true;
    columns.Size = SizeText(details.Size);
    columns.Date = DateToStr(modified, settings);
    columns.Time = TimeToStr(modified, settings);
    return columns;
}

void TExtFileListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState state)
{
    TFileListBox::DrawRow(index, rect, state);
    CalcColumnWidths();
    const std::int16_t left = std::int16_t(rect.Left);
    std::int16_t x = std::int16_t(left + FNameWidth);
    const QPixmap& picture = ItemPicture(index);
    if (ShowGlyphs() && !picture.isNull())
        x = std::int16_t(x + picture.width() + 6);

    const TRowColumns columns = RowColumns(index);
    TCanvas& canvas = Canvas();
    const TRightAlignedText rightAligned(canvas.Handle());
    if (FShowSize) {
        x = ColumnX(FSizeOffset, FSizePos, x, FSizeWidth, left);
        if (columns.Shown)
            canvas.TextOut(x, rect.Top, columns.Size);
    }
    if (FShowDate) {
        x = ColumnX(FDateOffset, FDatePos, x, FDateWidth, left);
        if (columns.Shown)
            canvas.TextOut(x, rect.Top, columns.Date);
    }
    if (FShowTime) {
        x = ColumnX(FTimeOffset, FTimePos, x, FTimeWidth, left);
        if (columns.Shown)
            canvas.TextOut(x, rect.Top, columns.Time);
    }
}
