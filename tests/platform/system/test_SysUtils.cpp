/*
 * Checks the path from calendar fields to text: dates and times are encoded as day numbers with
 * the time as a fraction, packed file stamps are made from fields and converted to such numbers,
 * and format settings decide how the values are written. The settings come either from stored keys
 * or from a locale's data, which is first turned into the same keys, so the length limits tested
 * on keys apply to locales too. One test sets the installed locales one after another for the
 * whole process and compares with the C library, so each has to be in place before the settings
 * are read.
 */
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <langinfo.h>

#include <QProcess>

#include "platform/system/SysUtils.h"
#include "support/BrokenDownTime.h"
#include "support/QtPrinting.h"

namespace {

// Builds the value the tests compare with: the day number plus the time as a fraction of a day, so
// 5 January 1997 at noon is 729029 + 0.5. A failed encoding is reported with EXPECT, as ASSERT
// cannot be used in a function that returns a value; the part that failed then counts as zero.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    TDateTime date = ZeroDateTime;
    TDateTime time = ZeroDateTime;
    EXPECT_TRUE(TryEncodeDate(year, month, day, date)) << year << "-" << month << "-" << day;
    EXPECT_TRUE(TryEncodeTime(hour, minute, second, 0, time));
    return date + time;
}

// A stamp from raw field values, valid or not.
TFileDate Stamp(int year, int month, int day, int hour, int minute, int twoSeconds)
{
    // Each field goes to its place with no range check: the halved seconds in bits 0 to 4, minutes
    // from bit 5, hours from 11, the day from 16, the month from 21 and the years since 1980 from
    // 25. Stamp(1997, 1, 5, 14, 7, 4) is 0x222570E4. The impossible values in the tests, such as
    // month 15 or minute 63, still fit their own field, so they do not spill into the next one.
    return TFileDate(year - 1980) << 25 | TFileDate(month) << 21 | TFileDate(day) << 16 | TFileDate(hour) << 11 |
           TFileDate(minute) << 5 | TFileDate(twoSeconds);
}

} // namespace

TEST(DateTime, DayNumbersAndTheirCalendarDays)
{
    // Day numbers as the proleptic Gregorian calendar counts them from 1 January 1.
    const struct {
        int year, month, day;
        double serial;
    } cases[] = {
        {1, 1, 1, 1},          {1600, 3, 1, 584083}, {1900, 3, 1, 693655},    {1997, 1, 5, 729029},
        {2000, 2, 29, 730179}, {2100, 3, 1, 766704}, {9999, 12, 31, 3652059},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        TDateTime value = -1;
        EXPECT_TRUE(TryEncodeDate(c.year, c.month, c.day, value));
        EXPECT_EQ(value, c.serial) << c.year << "-" << c.month << "-" << c.day;
        // Three quarters of a day later is 18:00 of the same day: the date must come from the
        // whole part and not be rounded up to the next day.
        const TDateParts parts = DecodeDate(value + 0.75);
        EXPECT_EQ(parts.Year, c.year);
        EXPECT_EQ(parts.Month, c.month);
        EXPECT_EQ(parts.Day, c.day);
    }
}

TEST(DateTime, ZeroAndImpossibleValues)
{
    // Zero is no calendar day, as counting starts at 1 for 1 January of year 1. Its fields come
    // out as 0, which the format tests below show as 0/0/00.
    const TDateParts zero = DecodeDate(ZeroDateTime);
    EXPECT_EQ(zero.Year, 0);
    EXPECT_EQ(zero.Month, 0);
    EXPECT_EQ(zero.Day, 0);
    // Half a millisecond before day 1 rounds up into it.
    EXPECT_EQ(DecodeDate(1.0 - 0.4 / MSecsPerDay).Day, 1);
    const TTimeParts time = DecodeTime(At(1997, 1, 5, 23, 59, 59));
    EXPECT_EQ(time.Hour, 23);
    EXPECT_EQ(time.Minute, 59);
    EXPECT_EQ(time.Second, 59);

    // Marks the output, so that the last check can show that refused values leave the variable as
    // it was. At relies on this for the part that failed.
    TDateTime untouched = 42;
    EXPECT_FALSE(TryEncodeDate(1997, 2, 29, untouched));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, untouched));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, untouched));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, untouched));
    EXPECT_EQ(untouched, 42);
}

TEST(FileDate, Conversion)
{
    // The seconds field counts steps of two, so 29 means second 58 and is the last valid value; 30
    // would be second 60. 1996 and 2000 are leap years, 1997 is not, and neither is 2100, which
    // divides by 100 but not by 400.
    const struct {
        const char* name;
        TFileDate stamp;
        bool converts;
    } cases[] = {
        {"an ordinary stamp", Stamp(1997, 1, 5, 14, 7, 4), true},
        {"the first stamp", Stamp(1980, 1, 1, 0, 0, 0), true},
        {"the last stamp", Stamp(2107, 12, 31, 23, 59, 29), true},
        {"seconds field 30", Stamp(1997, 1, 5, 14, 7, 30), false},
        {"seconds field 31", Stamp(1997, 1, 5, 14, 7, 31), false},
        {"month 0", Stamp(1997, 0, 5, 14, 7, 4), false},
        {"month 13", Stamp(1997, 13, 5, 14, 7, 4), false},
        {"month 15", Stamp(1997, 15, 5, 14, 7, 4), false},
        {"day 0", Stamp(1997, 1, 0, 14, 7, 4), false},
        {"30 February", Stamp(1996, 2, 30, 14, 7, 4), false},
        {"31 April", Stamp(1997, 4, 31, 0, 0, 0), false},
        {"29 February of a leap year", Stamp(1996, 2, 29, 14, 7, 4), true},
        {"29 February of 2000", Stamp(2000, 2, 29, 0, 0, 0), true},
        {"29 February of a common year", Stamp(1997, 2, 29, 14, 7, 4), false},
        {"29 February of 2100", Stamp(2100, 2, 29, 0, 0, 0), false},
        {"hour 24", Stamp(1997, 1, 5, 24, 0, 0), false},
        {"hour 31", Stamp(1997, 1, 5, 31, 0, 0), false},
        {"minute 60", Stamp(1997, 1, 5, 14, 60, 0), false},
        {"minute 63", Stamp(1997, 1, 5, 14, 63, 0), false},
    };
    for (const auto& c : cases) {
        TDateTime value = 42;
        EXPECT_EQ(TryFileDateToDateTime(c.stamp, value), c.converts) << c.name;
        if (!c.converts) {
            EXPECT_EQ(value, 42) << c.name;
        }
    }

    TDateTime value = 0;
    ASSERT_TRUE(TryFileDateToDateTime(Stamp(1997, 1, 5, 14, 7, 4), value));
    EXPECT_EQ(value, At(1997, 1, 5, 14, 7, 8));
}

TEST(FileDate, PackingKeepsTheRangeAndTwoSecondSteps)
{
    // An odd second is rounded down to the step below: 9 is stored as 4 and reads back as 8.
    EXPECT_EQ(PackFileDate(1997, 1, 5, 14, 7, 9), Stamp(1997, 1, 5, 14, 7, 4));
    EXPECT_EQ(PackFileDate(1980, 1, 1, 0, 0, 0), Stamp(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(PackFileDate(2107, 12, 31, 23, 59, 59), Stamp(2107, 12, 31, 23, 59, 29));
    EXPECT_FALSE(PackFileDate(1979, 12, 31, 23, 59, 59));
    EXPECT_FALSE(PackFileDate(2108, 1, 1, 0, 0, 0));
}

TEST(FormatSettings, FromTheStoredKeys)
{
    TIntlSettings intl;
    const TFormatSettings defaults = FormatSettingsFrom(intl);
    EXPECT_EQ(defaults.ShortDateFormat, "m/d/yy");
    EXPECT_EQ(defaults.DateSeparator, '/');
    EXPECT_EQ(defaults.TimeSeparator, ':');
    EXPECT_EQ(defaults.TimeAMString, "am");
    EXPECT_EQ(defaults.TimePMString, "pm");
    EXPECT_EQ(defaults.LongTimeFormat, "h:mm:ss AMPM");
    EXPECT_EQ(defaults.ThousandSeparator, ',');

    // The keys show one rule each. The date format is cut to 15 characters, which ends this one
    // after 'and. A separator keeps its first character only. An empty date separator becomes the
    // default /, but an empty afternoon marker stays empty. Markers are cut to 7 characters, so
    // morning! loses its last.
    intl.ShortDate = QStringLiteral("dd/mm/yyyy 'and more'");
    intl.DateSep = QString();
    intl.TimeSep = QStringLiteral(".,");
    intl.Morning = QStringLiteral("morning!");
    intl.Afternoon = QString();
    intl.TimeLeadingZero = 1;
    intl.Clock = 1;
    intl.ThousandSep = QStringLiteral(" ");
    const TFormatSettings set = FormatSettingsFrom(intl);
    EXPECT_EQ(set.ShortDateFormat, "dd/mm/yyyy 'and");
    EXPECT_EQ(set.DateSeparator, '/');
    EXPECT_EQ(set.TimeSeparator, '.');
    EXPECT_EQ(set.TimeAMString, "morning");
    EXPECT_EQ(set.TimePMString, "");
    EXPECT_EQ(set.LongTimeFormat, "hh:mm:ss");
    EXPECT_EQ(set.ThousandSeparator, ' ');

    // A long time format of its own wins over the keys it is built from; an
    // empty thousands separator is the default, a locale without grouping
    // groups nothing.
    intl.LongTime = QStringLiteral("hh\"h\"nn");
    intl.ThousandSep = QString();
    const TFormatSettings own = FormatSettingsFrom(intl);
    EXPECT_EQ(own.LongTimeFormat, "hh\"h\"nn");
    EXPECT_EQ(own.ThousandSeparator, ',');
    // The separator key is empty before and after this line, so the flag alone tells a locale that
    // groups nothing from a key that falls back to the default comma. A null separator is how the
    // settings pass that on to FormatThousands.
    intl.Ungrouped = true;
    const TFormatSettings ungrouped = FormatSettingsFrom(intl);
    EXPECT_TRUE(ungrouped.ThousandSeparator.isNull());
    EXPECT_EQ(FormatThousands(1234567, ungrouped), "1234567");
    intl.LongTime = QString();
    EXPECT_EQ(FormatSettingsFrom(intl).LongTimeFormat, "hh:mm:ss") << "an empty one counts as absent";
}

TEST(FormatSettings, DateAndTimeTexts)
{
    TIntlSettings twentyFour;
    twentyFour.TimeLeadingZero = 1;
    twentyFour.Clock = 1;
    TIntlSettings dotted;
    dotted.ShortDate = QStringLiteral("dd.mm.yyyy");
    dotted.TimeSep = QStringLiteral(".");
    const TFormatSettings defaults;
    const TFormatSettings clock24 = FormatSettingsFrom(twentyFour);
    const TFormatSettings dots = FormatSettingsFrom(dotted);

    // On the 12-hour clock hour 14 is written as 2 pm, and both midnight and noon are 12, told
    // apart by the marker alone. The zero date-time has no calendar day but is still written, with
    // 0 in each date field.
    const struct {
        const char* name;
        const TFormatSettings& settings;
        TDateTime value;
        const char* date;
        const char* time;
    } cases[] = {
        {"defaults, afternoon", defaults, At(1997, 1, 5, 14, 7, 9), "1/5/97", "2:07:09 pm"},
        {"defaults, midnight", defaults, At(2003, 11, 30, 0, 0, 0), "11/30/03", "12:00:00 am"},
        {"defaults, noon", defaults, At(2000, 2, 29, 12, 0, 0), "2/29/00", "12:00:00 pm"},
        {"defaults, last second", defaults, At(1999, 12, 31, 23, 59, 59), "12/31/99", "11:59:59 pm"},
        {"defaults, zero date-time", defaults, ZeroDateTime, "0/0/00", "12:00:00 am"},
        {"24-hour clock", clock24, At(1997, 1, 5, 14, 7, 9), "1/5/97", "14:07:09"},
        {"24-hour clock, morning", clock24, At(1997, 1, 5, 9, 5, 3), "1/5/97", "09:05:03"},
        {"24-hour clock, zero", clock24, ZeroDateTime, "0/0/00", "00:00:00"},
        {"dd.mm.yyyy", dots, At(1997, 1, 5, 9, 5, 3), "05.01.1997", "9.05.03 am"},
        {"dd.mm.yyyy, zero", dots, ZeroDateTime, "00.00.0000", "12.00.00 am"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToStr(c.value, c.settings).toStdString(), c.date) << c.name;
        EXPECT_EQ(TimeToStr(c.value, c.settings).toStdString(), c.time) << c.name;
    }
}

TEST(FormatSettings, FormatLetters)
{
    TFormatSettings settings;
    // Unlike the defaults, so that the texts show which characters are placeholders: / and : in a
    // format become these two, while 'm/d' in quotes is copied as it stands.
    settings.DateSeparator = '-';
    settings.TimeSeparator = '.';
    const TDateTime value = At(2024, 3, 7, 18, 4, 5);
    // The letter m depends on its neighbours: after an hour it is the minutes, otherwise the
    // month. In mm h mm the first is month 03 and the last is minute 04. The hour is written as 18
    // unless AMPM is in the format, which makes it 6 with the marker pm.
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyy/mm/dd", "2024-03-07"},       {"d/m/yy", "7-3-24"},     {"hh:nn:ss", "18.04.05"}, {"h:m:s", "18.4.5"},
        {"\"at\" h:mm AMPM", "at 6.04 pm"}, {"'m/d' m/d", "m/d 3-7"}, {"mm h mm", "03 18 04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), value, settings).toStdString(), c.text) << c.format;
}

TEST(NumberTexts, SizeTextsWithAndWithoutSeparator)
{
    TFormatSettings dots;
    dots.ThousandSeparator = '.';
    const TFormatSettings defaults;
    const struct {
        std::int64_t value;
        // Grouped, zero is an empty text; plain, it is 0. The sign does not count as a digit, so
        // -1234567 is grouped from the right as -1,234,567. The smallest 64-bit value has no
        // positive counterpart, so code that first dropped the sign by negating would overflow on
        // it.
        const char* grouped;
        const char* plain;
    } cases[] = {
        {0, "", "0"},
        {7, "7", "7"},
        {999, "999", "999"},
        {1000, "1,000", "1000"},
        {999999999, "999,999,999", "999999999"},
        {1234567890, "1,234,567,890", "1234567890"},
        {-1, "-1", "-1"},
        {-1234567, "-1,234,567", "-1234567"},
        {5368709120LL, "5,368,709,120", "5368709120"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808", "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatThousands(c.value, defaults).toStdString(), c.grouped) << c.value;
        EXPECT_EQ(IntToStr(c.value).toStdString(), c.plain) << c.value;
    }
    EXPECT_EQ(FormatThousands(1234567, dots), "1.234.567");
}

TEST(FormatSettings, FromTheLocaleData)
{
    // Each row: the locale data (%r stands for the 12-hour format given), then
    // the texts of 5 January 1997 at 14:07:09 and of 1234567.
    const struct {
        const char* name;
        // Fields that the settings cannot express are dropped or replaced. A weekday or zone goes,
        // together with the separator next to it, and a month name becomes the month's number, so
        // %d %b %Y gives 05 01 1997. A format with no usable field left, %A or %Z alone, gives the
        // default form.
        const char* dateFormat;
        const char* timeFormat;
        const char* amPmFormat;
        // Markers are cut to 7 characters: galabnimo becomes galabni. If both are the same after
        // the cut, as antemeridiem and antemeridian are (antemer), they could not tell morning
        // from afternoon, and am and pm take their place.
        const char* am;
        const char* pm;
        const char* thousands;
        const char* date;
        // A 12-hour format without a marker gets one at the end, 02:07:09 PM, since the hour alone
        // would be ambiguous; a marker on the 24-hour clock is dropped as needless. With both
        // markers empty, the space before them stays.
        const char* time;
        const char* size;
    } cases[] = {
        {"German", "%d.%m.%Y", "%T", "", "", "", ".", "05.01.1997", "14:07:09", "1.234.567"},
        {"American", "%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM", ",", "01/05/1997", "02:07:09 PM", "1,234,567"},
        {"unpadded fields", "%-d/%-m/%y", "%-H:%M:%S", "", "", "", ".", "5/1/97", "14:07:09", "1.234.567"},
        // Bulgarian: space-padded fields, and no thousands separator at all.
        {"space-padded fields, no grouping", "%e.%m.%Y", "%k:%M:%S", "", "", "", "", "5.01.1997", "14:07:09",
         "1234567"},
        {"ISO dates", "%Y-%m-%d", "%T", "", "", "", "\u202f", "1997-01-05", "14:07:09", "1\u202f234\u202f567"},
        {"names and zones it cannot express", "%d %b %Y", "%H:%M:%S %Z", "", "", "", ".", "05 01 1997", "14:07:09",
         "1.234.567"},
        {"Japanese", "%Y年%m月%d日", "%H時%M分%S秒", "", "", "", ",", "1997年01月05日", "14時07分09秒", "1,234,567"},
        {"Korean, the marker first", "%Y년 %m월 %d일", "%r", "%p %I시 %M분 %S초", "오전", "오후", ",",
         "1997년 01월 05일", "오후 02시 07분 09초", "1,234,567"},
        {"letters and separators in the text", "%d.%m/%y y", "%Hh%Mm%Ss", "", "", "", ".", "05.01/97 y", "14h07m09s",
         "1.234.567"},
        {"markers longer than 7", "%d/%m/%Y", "%r", "%I:%M:%S %p", "subaxnimo", "galabnimo", ",", "05/01/1997",
         "02:07:09 galabni", "1,234,567"},
        {"markers alike when cut", "%d/%m/%Y", "%l:%M:%S %p", "", "antemeridiem", "antemeridian", ",", "05/01/1997",
         "2:07:09 pm", "1,234,567"},
        {"a marker on the 24-hour clock", "%d/%m/%Y", "%H:%M:%S %p", "", "AM", "PM", ",", "05/01/1997", "14:07:09",
         "1,234,567"},
        {"a 12-hour clock without marker", "%d/%m/%Y", "%I:%M:%S", "", "AM", "PM", ",", "05/01/1997", "02:07:09 PM",
         "1,234,567"},
        // Thai: the Buddhist era's year; the Gregorian year in its place.
        {"an era's year", "%d/%m/%Ey", "%H:%M:%S", "", "AM", "PM", ",", "05/01/1997", "14:07:09", "1,234,567"},
        // Persian: alternative digits.
        {"alternative digits", "%Oy/%Om/%Od", "%OH:%OM:%OS", "", "", "", ",", "97/01/05", "14:07:09", "1,234,567"},
        // Arabic (Saudi Arabia): weekday and month names, space-padded fields.
        {"weekday and names", "%A %e %B %Y", "%k:%M:%S", "%k:%M:%S", "", "", "", "5 01 1997", "14:07:09", "1234567"},
        {"zone before the clock, 12-hour", "%d %b, %Y", "%Z %I:%M:%S %p", "", "AM", "PM", ",", "05 01, 1997",
         "02:07:09 PM", "1,234,567"},
        {"lower-case markers, zone after", "%d/%m/%y", "%l:%M:%S %P %Z", "", "AM", "PM", ",", "05/01/97", "2:07:09 pm",
         "1,234,567"},
        // Maltese: longer than 15 letters once the weekday is gone.
        {"too long, bare in its order", "%A, %d ta %b, %Y", "%H:%M:%S %Z", "", "", "", ",", "05 01 1997", "14:07:09",
         "1,234,567"},
        {"Basque, year first", "%a, %Y.eko %bren %da", "%T", "", "", "", ".", "1997.01.05", "14:07:09", "1.234.567"},
        // Chinese (Hong Kong, China): the unit after the last field stays when
        // the weekday or zone after it goes; a separator before them goes.
        {"Hong Kong, a weekday and a zone after the units", "%Y年%m月%d日 %A", "%p %I時%M分%S秒 %Z", "%p %I:%M:%S",
         "上午", "下午", ",", "1997年01月05日", "下午 02時07分09秒", "1,234,567"},
        {"China, a zone after the units", "%Y年%m月%d日", "%H时%M分%S秒 %Z", "", "", "", ",", "1997年01月05日",
         "14时07分09秒", "1,234,567"},
        {"a weekday after a comma", "%d.%m.%Y, %A", "%H.%M.%S %z", "", "", "", ".", "05.01.1997", "14.07.09",
         "1.234.567"},
        {"no day, month or year", "%A", "%Z", "", "", "", ",", "1/5/97", "2:07:09 pm", "1,234,567"},
        {"empty markers", "%d/%m/%Y", "%r", "%I:%M:%S %p", "", "", ",", "05/01/1997", "02:07:09 ", "1,234,567"},
    };
    const TDateTime value = At(1997, 1, 5, 14, 7, 9);
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    for (const auto& row : cases) {
        TLangInfo info;
        // A TLangInfo as made counts as the C locale and gives the defaults, as the check after
        // the loop shows. Both marks have to be off for the row's own formats and separator to
        // count.
        info.TimeIsC = info.NumericIsC = false;
        info.DateFormat = text(row.dateFormat);
        info.TimeFormat = text(row.timeFormat);
        info.TimeFormatAmPm = text(row.amPmFormat);
        info.Am = text(row.am);
        info.Pm = text(row.pm);
        info.Thousands = text(row.thousands);
        const TFormatSettings settings = FormatSettingsFrom(IntlFromLangInfo(info));
        EXPECT_EQ(DateToStr(value, settings).toStdString(), row.date) << row.name;
        EXPECT_EQ(TimeToStr(value, settings).toStdString(), row.time) << row.name;
        EXPECT_EQ(FormatThousands(1234567, settings).toStdString(), row.size) << row.name;
    }
    const TFormatSettings c = FormatSettingsFrom(IntlFromLangInfo(TLangInfo()));
    EXPECT_EQ(DateToStr(value, c), "1/5/97") << "the C/POSIX locale";
    EXPECT_EQ(TimeToStr(value, c), "2:07:09 pm");
    EXPECT_EQ(FormatThousands(1234567, c), "1,234,567");
}

TEST(FormatSettings, TheCLocaleOfTheTestsGivesTheDefaults)
{
    // ctest runs every test under LC_ALL=C.
    const TFormatSettings read = ReadProcessFormatSettings();
    const TFormatSettings defaults;
    EXPECT_EQ(read.ShortDateFormat, defaults.ShortDateFormat);
    EXPECT_EQ(read.LongTimeFormat, defaults.LongTimeFormat);
    EXPECT_EQ(read.TimeAMString, defaults.TimeAMString);
    EXPECT_EQ(read.ThousandSeparator, defaults.ThousandSeparator);
    EXPECT_EQ(DateToStr(At(1997, 1, 5, 14, 7, 9), FormatSettings()), "1/5/97");
    EXPECT_EQ(TimeToStr(At(1997, 1, 5, 14, 7, 9), FormatSettings()), "2:07:09 pm");
}

namespace {

// The UTF-8 locales that `locale -a` lists.
std::vector<std::string> InstalledUtf8Locales()
{
    QProcess list;
    list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    std::vector<std::string> names;
    if (!list.waitForFinished(10000) || list.exitCode() != 0)
        return names;
    // Systems spell the ending differently, as utf8 or UTF-8, hence both endings and the lower
    // case for the comparison. The name itself is kept as listed, since it is later handed to
    // setlocale.
    for (const QByteArray& name : list.readAllStandardOutput().split('\n'))
        if (name.toLower().endsWith(".utf8") || name.toLower().endsWith(".utf-8"))
            names.push_back(name.toStdString());
    return names;
}

// Makes a locale the process's for as long as it lives; false when it is
// not installed.
class TProcessLocale {
public:
    // A null name only asks setlocale for the present locale. The answer is copied into a string
    // at once, because the C library may reuse that memory in the very next call, which is the one
    // below.
    explicit TProcessLocale(const std::string& name) : FPrevious(std::setlocale(LC_ALL, nullptr))
    {
        FInstalled = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    }
    ~TProcessLocale() { std::setlocale(LC_ALL, FPrevious.c_str()); }
    TProcessLocale(const TProcessLocale&) = delete;
    TProcessLocale& operator=(const TProcessLocale&) = delete;
    bool Installed() const { return FInstalled; }

private:
    std::string FPrevious;
    bool FInstalled = false;
};

// What the C library writes for a local time by a strftime format.
std::string CLibraryText(const char* format, int year, int month, int day, int hour, int minute, int second)
{
    tm local = BrokenDownTime(year, month, day, hour, minute, second);
    timegm(&local); // fills the day of the week and of the year
    char text[256];
    // strftime returns the length, or 0 if the text does not fit the buffer, which gives an empty
    // string here. It writes in the locale the process has at the moment, so the caller has to set
    // that first.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

struct TSample {
    int Year, Month, Day, Hour, Minute, Second;
};

// Two-digit and one-digit fields, both halves of the day, midnight and noon.
constexpr TSample Samples[] = {
    {1997, 1, 5, 14, 7, 9},
    {2026, 12, 28, 9, 5, 3},
    {2000, 2, 29, 0, 0, 0},
    {1999, 10, 31, 12, 59, 59},
};

// How a locale's texts compare with the C library's %x and %X for every
// sample: the same, or another form.
enum class TAgreement { Same, Other };

// Runs the samples through text and through the C library's format and stops at the first
// difference, which it leaves in example for a failure message. Same therefore means that all the
// samples agree, and example is not touched then. The comparison makes sense only while the
// process is in the locale that settings were read from.
TAgreement Compare(const TFormatSettings& settings, const char* format,
                   QString (*text)(TDateTime, const TFormatSettings&), std::string& example)
{
    for (const TSample& s : Samples) {
        const TDateTime value = At(s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second);
        const std::string ours = text(value, settings).toStdString();
        const std::string theirs = CLibraryText(format, s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second);
        if (ours != theirs) {
            example = "\"" + ours + "\" where the C library writes \"" + theirs + "\"";
            return TAgreement::Other;
        }
    }
    return TAgreement::Same;
}

// The order of day, month and year in a strftime date format ("dmy"), read
// from its fields: %d %e day, %m %b %B %h month, %y %Y %C year.
std::string OwnDateOrder(std::string format)
{
    // The two shorthands are written out first so that the scan meets single fields only. Neither
    // replacement contains a shorthand, so the search comes to an end.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"%D", "%m/%d/%y"}, {"%F", "%Y-%m-%d"}})
        for (std::size_t at; (at = format.find(from)) != std::string::npos;)
            format.replace(at, from.size(), to);
    std::string order;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        std::size_t field = i + 1;
        while (field < format.size() && std::strchr("-_0^#EO", format[field]))
            ++field;
        if (field >= format.size())
            break;
        const char letter = format[field];
        const char kind = std::strchr("de", letter)     ? 'd'
                          : std::strchr("mbBh", letter) ? 'm'
                          : std::strchr("yYC", letter)  ? 'y'
                                                        : 0;
        // Only the first field of each kind counts. %a, %Y.eko %bren %da gives ymd: %a is of no
        // kind, and the ren after %b is plain text.
        if (kind && order.find(kind) == std::string::npos)
            order += kind;
        // Going on after the letter also makes %% one unit, so the d in %%d is not taken for a
        // field.
        i = field;
    }
    return order;
}

// The order in which a date text shows 28 December 2026 ("dmy").
std::string ShownDateOrder(const std::string& text)
{
    // The day 28, the month 12 and the year's 26 differ, so each can be recognised by its digits.
    // 12/28/26 has them at places 3, 0 and 6, which sorts to mdy; 2026-12-28 has them at 8, 5 and
    // 2, which sorts to ymd.
    const std::pair<std::size_t, char> found[] = {
        {text.find("28"), 'd'}, {text.find("12"), 'm'}, {text.rfind("26"), 'y'}};
    std::vector<std::pair<std::size_t, char>> seen;
    for (const auto& f : found)
        if (f.first != std::string::npos)
            seen.push_back(f);
    std::sort(seen.begin(), seen.end());
    std::string order;
    for (const auto& f : seen)
        order += f.second;
    return order;
}

// Whether a strftime time format counts the hours on the 24-hour clock.
bool OwnClockIs24(const std::string& format)
{
    // Fields are found as plain text, so %OH needs an entry of its own: %H does not occur in it.
    // %T and %R imply the 24-hour clock without naming an hour field.
    for (const char* field : {"%H", "%OH", "%k", "%T", "%R"})
        if (format.find(field) != std::string::npos)
            return true;
    return false;
}

} // namespace

// Each locale's date and time as the C library writes them, or else in the
// locale's own order of day, month and year and on its own clock: never the
// defaults' US form where the locale orders otherwise.
TEST(FormatSettings, EveryInstalledLocaleWritesItsOwnOrder)
{
    const std::vector<std::string> locales = InstalledUtf8Locales();
    if (locales.empty())
        GTEST_SKIP() << "no UTF-8 locale installed";
    int dates[2] = {};
    int times[2] = {};
    int grouping[2] = {};
    const TDateTime december = At(2026, 12, 28, 14, 7, 9);
    for (const std::string& name : locales) {
        SCOPED_TRACE(name);
        // Has to come before the settings are read and last to the end of the round:
        // ReadProcessFormatSettings, strftime and nl_langinfo go by the process's locale. Its
        // destructor puts the old one back before the next name is tried.
        const TProcessLocale locale(name);
        if (!locale.Installed())
            continue;
        const TFormatSettings settings = ReadProcessFormatSettings();
        // The C locales give the defaults.
        const bool cLocale = name.rfind("C.", 0) == 0;
        std::string example;
        const TAgreement date = Compare(settings, "%x", DateToStr, example);
        ++dates[int(date)];
        const std::string ownOrder = OwnDateOrder(nl_langinfo(D_FMT));
        const std::string shown = DateToStr(december, settings).toStdString();
        if (!cLocale && date == TAgreement::Other)
            EXPECT_EQ(ShownDateOrder(shown), ownOrder) << "date " << shown << ": " << example;
        if (!cLocale && ownOrder != "mdy")
            EXPECT_NE(shown, DateToStr(december, TFormatSettings()).toStdString()) << "the US form";
        example.clear();
        const TAgreement time = Compare(settings, "%X", TimeToStr, example);
        ++times[int(time)];
        const std::string clock = TimeToStr(december, settings).toStdString();
        const bool hour24 = OwnClockIs24(nl_langinfo(T_FMT));
        if (!cLocale && time == TAgreement::Other)
            EXPECT_EQ(clock.find("14") != std::string::npos, hour24) << "time " << clock << ": " << example;
        if (!cLocale && hour24)
            EXPECT_NE(clock, TimeToStr(december, TFormatSettings()).toStdString()) << "the US form";

        // Grouped by the locale's own separator, or not at all without one.
        const QString separator = QString::fromUtf8(nl_langinfo(THOUSEP));
        const QString expected = cLocale               ? QStringLiteral("1,234,567")
                                 : separator.isEmpty() ? QStringLiteral("1234567")
                                                       : "1" + separator + "234" + separator + "567";
        const QString ours = FormatThousands(1234567, settings);
        EXPECT_EQ(ours, expected) << name;
        ++grouping[ours == expected ? 0 : 1];
    }
    std::printf("%zu UTF-8 locales; dates: %d as the C library's, %d in the nearest form; "
                "times: %d as the C library's, %d in the nearest form; sizes: %d grouped right, %d wrong\n",
                locales.size(), dates[0], dates[1], times[0], times[1], grouping[0], grouping[1]);
}

TEST(FormatSettings, TheTimeWithoutItsSeconds)
{
    // The seconds go with what belongs to them: the separator before them, or the unit after them,
    // as in hh時nn分ss秒. A marker behind them stays, which turns h:mm:ss AMPM into h:mm AMPM. The s
    // inside quotes in the last row is text, not a field, and stays.
    const struct {
        const char* longTime;
        const char* shortTime;
    } cases[] = {
        {"h:mm:ss AMPM", "h:mm AMPM"},
        {"hh:nn:ss", "hh:nn"},
        {"hh時nn分ss秒", "hh時nn分"},
        {"AMPM hh시 nn분 ss초", "AMPM hh시 nn분"},
        {"hh\"h\"nn\"m\"ss\"s\"", "hh\"h\"nn\"m\""},
        {"\"at s\" hh:nn", "\"at s\" hh:nn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortTimeFormat(QString::fromUtf8(c.longTime)).toStdString(), c.shortTime) << c.longTime;
    EXPECT_EQ(ShortTimeToStr(At(1997, 1, 5, 14, 7, 9), TFormatSettings()), "2:07 pm");
}
