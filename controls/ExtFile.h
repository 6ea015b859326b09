#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include <QHash>
#include <QString>

#include "controls/ExtFileColumns.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/SysUtils.h"
#include "platform/widgets/FileListBox.h"

// A file list that shows, right of each name, the file's size, date and time
// in right-aligned columns. Every row measures its columns afresh and looks
// its file up again when it is drawn; only the largest size, which widens the
// size column, is found once per listing.
class TExtFileListBox : public TFileListBox {
    Q_OBJECT

public:
    explicit TExtFileListBox(QWidget* parent = nullptr);

    // Each setter does nothing for the value the property already has;
    // another value is stored and the list re-read.
    bool ShowSize() const { return FShowSize; }
    void SetShowSize(bool value);
    bool ShowDate() const { return FShowDate; }
    void SetShowDate(bool value);
    bool ShowTime() const { return FShowTime; }
    void SetShowTime(bool value);
    std::int16_t SizePos() const { return FSizePos; }
    void SetSizePos(std::int16_t value);
    std::int16_t DatePos() const { return FDatePos; }
    void SetDatePos(std::int16_t value);
    std::int16_t TimePos() const { return FTimePos; }
    void SetTimePos(std::int16_t value);
    bool Separator() const { return FSeparator; }
    void SetSeparator(bool value);
    OffsetType SizeOffset() const { return FSizeOffset; }
    void SetSizeOffset(OffsetType value);
    OffsetType DateOffset() const { return FDateOffset; }
    void SetDateOffset(OffsetType value);
    OffsetType TimeOffset() const { return FTimeOffset; }
    void SetTimeOffset(OffsetType value);

    // The widths measured by the last CalcColumnWidths.
    std::int16_t NameWidth() const { return FNameWidth; }
    std::int16_t SizeWidth() const { return FSizeWidth; }
    std::int16_t DateWidth() const { return FDateWidth; }
    std::int16_t TimeWidth() const { return FTimeWidth; }

    // Measures the samples in the canvas's current font: the name
    // "XXXXXXXX.XXX" (and "….XXX", the least room a name keeps when the
    // columns are pulled in to fit the row: its ellipsis and extension); the
    // size the wider of "888,888,888" (or "888888888"
    // without the separator) and the text of the largest size listed; the
    // date column is the wider of the current date's text and 28 December's,
    // the time column the widest of the current time's text and those of
    // 10:58:58 and 22:58:58, and the same for the time without seconds.
    void CalcColumnWidths();

    // The size column's text.
    QString SizeText(std::int64_t size) const;

    // The texts of a row's size, date and time columns, whether the columns
    // are shown or not. Nothing is shown for a directory entry, nor for a
    // file that can no longer be looked up; no date and time for a time that
    // no date-time holds.
    struct TRowTexts {
        bool Shown = false;
        QString Size;
        QString Date;
        QString Time;
        std::optional<TDateTime> Modified;
    };
    TRowTexts RowTexts(int index) const;

    // The clock that the date and time columns are measured by.
    void SetClock(TClock clock) { FClock = clock; }
    // The date, time and thousands settings the columns follow; the
    // program's own unless others are given.
    const TFormatSettings& Settings() const;
    void SetFormatSettings(const TFormatSettings& settings) { FFormatSettings = settings; }

protected:
    // Looks every file up once for the largest size, which the size column
    // must hold.
    void Listed() override;
    // The columns are placed first, the name is cut to the room they leave
    // it, then the row is drawn as the base list draws it, the columns on top.
    void DrawRow(int index, const TRect& rect, TOwnerDrawState state) override;

private:
    // Where a row's columns go and what they show, and where its name begins.
    struct TRowLayout {
        TRowTexts Texts;
        TColumnSpecs Columns;
        TRowColumns Row;
        int NameLeft = 0;
    };
    TRowLayout LayOut(int index, const TRect& rect);
    // The name cut to the room the columns leave it, so that it reads unlike
    // every other row's.
    QString ShownName(int index, const TRect& rect, const TRowLayout& layout);
    // The rows whose name, cut to its own room alone, reads as `shown`.
    const std::vector<int>& RowsCutTo(const QString& shown, const TRect& rect);

    template <class T> void StoreAndReread(T& field, T value);
    // The details of a file entry; false for a directory or a file gone.
    bool LookUpFile(int index, TFileDetails& details) const;

    bool FShowSize = true;
    bool FShowDate = true;
    bool FShowTime = true;
    std::int16_t FSizePos = 0;
    std::int16_t FDatePos = 5;
    std::int16_t FTimePos = 5;
    std::int16_t FNameWidth = 0;
    std::int16_t FNarrowestName = 0;
    std::int16_t FSizeWidth = 0;
    std::int16_t FDateWidth = 0;
    std::int16_t FTimeWidth = 0;
    std::int16_t FShortTimeWidth = 0;
    bool FSeparator = true;
    OffsetType FSizeOffset = OffsetType::Relative;
    OffsetType FDateOffset = OffsetType::Relative;
    OffsetType FTimeOffset = OffsetType::Relative;
    TClock FClock = Now;
    std::int64_t FLargestSize = 0;
    // Every row's plain cut by its text, for the listing and the geometry in
    // the key: whether a row reads like another asks about every row, and a
    // paint must not lay them all out again.
    using TCutsKey = std::tuple<unsigned, int, int, int, int, int, int, int, bool>;
    std::optional<TCutsKey> FCutsKey;
    QHash<QString, std::vector<int>> FRowsByCut;
    unsigned FListings = 0;
    std::optional<TFormatSettings> FFormatSettings;
};
