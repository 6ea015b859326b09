#include "controls/ExtFile.h"

#include "platform/DirectoryListing.h"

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
    FDateWidth = std::int16_t(canvas.TextWidth(DateToStr(FClock(), settings)));
    FTimeWidth = std::int16_t(canvas.TextWidth(TimeToStr(FClock(), settings)));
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

void TExtFileListBox::DrawRow(int index, const TRect& rect, TOwnerDrawState state)
{
    TFileListBox::DrawRow(index, rect, state);
    CalcColumnWidths();
    const std::int16_t left = std::int16_t(rect.Left);
    std::int16_t x = std::int16_t(left + FNameWidth);
    const QPixmap& picture = ItemPicture(index);
    if (ShowGlyphs() && !picture.isNull())
        x = std::int16_t(x + picture.width() + 6);

    // A directory, or a file that can no longer be looked up, keeps the
    // columns' edges but shows nothing in them.
    TFileDetails details;
    bool shown = false;
    TDateTime modified = ZeroDateTime;
    if (!IsDirectoryEntry(index) && LookupFile(JoinPath(DirectoryName(), ItemName(index)), details)) {
        shown = true;
        if (!details.StampValid)
            modified = details.Modified;
        else if (!TryFileDateToDateTime(details.Stamp, modified))
            modified = ZeroDateTime;
    }

    TCanvas& canvas = Canvas();
    const TFormatSettings& settings = FormatSettings();
    const TRightAlignedText rightAligned(canvas.Handle());
    if (FShowSize) {
        x = ColumnX(FSizeOffset, FSizePos, x, FSizeWidth, left);
        if (shown)
            canvas.TextOut(x, rect.Top, SizeText(details.Size));
    }
    if (FShowDate) {
        x = ColumnX(FDateOffset, FDatePos, x, FDateWidth, left);
        if (shown)
            canvas.TextOut(x, rect.Top, DateToStr(modified, settings));
    }
    if (FShowTime) {
        x = ColumnX(FTimeOffset, FTimePos, x, FTimeWidth, left);
        if (shown)
            canvas.TextOut(x, rect.Top, TimeToStr(modified, settings));
    }
}
