/*
 * Tests the list box that shows each file's name, size, date and time in columns, on real files
 * made in temporary folders. Most tests swap the list's canvas for one with characters 6 pixels
 * wide that records the texts instead of painting them, so that edges can be worked out as exact
 * numbers; the later ones paint with the real font and record each text's extent. The usual path
 * is to make the files, point a list at the folder, create its window, draw rows and compare the
 * recorded texts. The list makes its folder the process's current directory, so the fixtures note
 * the starting directory and go back to it before the folders are removed. Files made after a
 * listing show up only when the folder is read again, which a setter given a new value brings
 * about.
 */
#include <algorithm>
#include <clocale>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

#include "controls/ExtFile.h"
#include "platform/system/Exception.h"
#include "support/BrokenDownTime.h"

namespace {

// Builds a date-time as the date's days plus the time's fraction of a day, with no milliseconds.
// Whether the parts were accepted is not checked, so callers must pass a real date and time.
TDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(year, month, day, date);
    TryEncodeTime(hour, minute, second, 0, time);
    return date + time;
}

// The clock the tests draw by: the date text "1/5/97" and the time text
// "2:07:09 pm", 36 and 60 pixels wide in the fixed-width measure, narrower
// than the columns' widest samples "12/28/97" (48) and "10:58:58 am" (66).
TDateTime FixedNow()
{
    return At(1997, 1, 5, 14, 7, 9);
}

// Every character 6 pixels wide; records what is drawn and with which
// alignment, and how often a text is measured.
class TRecordingCanvas : public TCanvas {
public:
    // One recorded text. X is where the text was anchored: its left edge normally, its right edge
    // when Align is TA_RIGHT. Align is the alignment in force at the moment of the call, which is
    // how columns are told from names.
    struct TText {
        int X;
        int Y;
        std::string Text;
        unsigned Align;
    };

    // Counts 6 pixels for each UTF-16 unit, so the one-unit ellipsis is as wide as a letter. Each
    // call adds to Measures, which one test compares with an exact number.
    int TextWidth(const QString& text) override
    {
        ++Measures;
        return 6 * int(text.size());
    }
    void TextOut(int x, int y, const QString& text) override
    {
        Texts.push_back(TText{x, y, text.toStdString(), Handle()->TextAlign()});
    }
    // Keeps as many characters as fit beside the ellipsis, the end's half
    // rounded down.
    QString ElidedText(const QString& text, int width) override
    {
        // Records the width asked for even when the text turns out to fit. The fit is worked out
        // from size() and not through TextWidth, so cutting a name does not add to Measures.
        Elisions.push_back(width);
        if (6 * int(text.size()) <= width)
            return text;
        // One character's room goes to the ellipsis. For a width of 50 and ten letters
        // "abcdefghij", 50 / 6 - 1 = 7 are kept, 4 from the start and 3 from the end: "abcd…hij",
        // 48 pixels. A width of 6 to 11 leaves the ellipsis alone, and less than 6 leaves nothing.
        const int kept = std::max(0, width / 6 - 1);
        return width < 6 ? QString() : text.left(kept - kept / 2) + QChar(0x2026) + text.right(kept / 2);
    }
    // Fills are dropped and pictures noted only by position, since no pixel is looked at in the
    // tests that use this canvas.
    void FillRect(const TRect&) override {}
    void DrawTransparent(int x, int y, const QPixmap&) override { Pictures.push_back(QPoint(x, y)); }

    std::vector<TText> Texts;
    std::vector<QPoint> Pictures;
    std::vector<int> Elisions;
    int Measures = 0;
};

// The list under test with the fixed clock and the recording canvas. The using declarations open
// DrawRow and SetPictures to the tests, which draw single rows into rectangles of their own choice
// without showing a window.
class TTestExtList : public TExtFileListBox {
public:
    TTestExtList() { SetClock(FixedNow); }
    TCanvas& Canvas() override { return Recorder; }
    using TExtFileListBox::DrawRow;
    using TFileListBox::SetPictures;

    TRecordingCanvas Recorder;
};

// Creates or replaces a file of `size` bytes whose access and modification times are both
// `localTime`, to the second. A failed assertion leaves only this helper, not the test that called
// it, but still marks the test as failed.
void MakeFile(const QByteArray& path, std::int64_t size, TDateTime localTime)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // ftruncate sets the length without writing data, so the 5 GiB file costs next to no disk
    // space and no time.
    ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
    ::close(fd);
    const TDateParts date = DecodeDate(localTime);
    const TTimeParts time = DecodeTime(localTime);
    tm local = BrokenDownTime(date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second);
    // mktime reads the parts as local time in the process's zone, the same reading that the
    // parameter's name promises.
    const time_t seconds = mktime(&local);
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
}

// The row showing `text`, or -1.
int IndexOf(const TFileListBox& list, const char* text)
{
    // Compares the text as shown, not the name on disk: a directory "sub" is found as "[sub]". The
    // first match wins.
    for (int i = 0; i < list.Count(); ++i)
        if (list.ItemText(i) == QLatin1String(text))
            return i;
    return -1;
}

// A folder of files with known sizes and times, listed by a list that
// records its drawing.
class ExtFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Noted before the list is given its folder, because that changes the current directory.
        FStart = CurrentDirectory();
        ASSERT_TRUE(FDir.isValid());
        FRoot = QFile::encodeName(FDir.path());
        // The set covers the cases the columns differ in: an ordinary size, one over 32 bits with
        // a date before 1980, an empty file, and a name that begins with a bracket as a shown
        // directory does.
        MakeFile(JoinPath(FRoot, "a.txt"), 1234, At(1997, 1, 5, 14, 7, 9));
        MakeFile(JoinPath(FRoot, "big"), 5LL << 30, At(1975, 6, 1, 10, 20, 30));
        MakeFile(JoinPath(FRoot, "empty"), 0, At(1997, 12, 25, 22, 0, 0));
        MakeFile(JoinPath(FRoot, "[draft].txt"), 10, At(1997, 1, 5, 14, 7, 9));
        ASSERT_EQ(mkdir(JoinPath(FRoot, "sub").constData(), 0755), 0);
        // The folder is set first and the window made after it, so by the end of SetUp the files
        // above are listed and their rows can be drawn.
        FList.SetDirectory(FRoot);
        FList.HandleNeeded();
        FList.SetOnChange([this] { ++FChanges; });
    }

    // Runs before the members are destroyed, so the process has left FDir by the time FDir removes
    // itself.
    void TearDown() override { ChangeDirectory(FStart); }

    // A missing row is reported as a failure and row 0 returned, so the caller still has a row to
    // draw and the test goes on to its other checks.
    int Row(const char* text) const
    {
        const int index = IndexOf(FList, text);
        if (index >= 0)
            return index;
        ADD_FAILURE() << "no row " << text;
        return 0;
    }

    // Draws one row with its left edge at `left` and returns what was drawn.
    std::vector<TRecordingCanvas::TText> Draw(const char* text, int left = 0)
    {
        const int index = Row(text);
        // Only texts and pictures are cleared. Measures keeps counting over several drawings, so a
        // test that wants the count for one row sets it to 0 itself.
        FList.Recorder.Texts.clear();
        FList.Recorder.Pictures.clear();
        // The rectangle is 276 wide and 13 high, the size of a row in the main window's list. Its
        // top of 26 is what the recorded Y values are compared with.
        FList.DrawRow(index, TRect{left, 26, left + 276, 39}, 0);
        return FList.Recorder.Texts;
    }

    QByteArray FStart;
    QTemporaryDir FDir;
    QByteArray FRoot;
    TTestExtList FList;
    int FChanges = 0;
};

// A column text by its right edge, which stays put whatever the text's length.
struct TColumn {
    int X;
    std::string Text;
};

// The right-aligned column texts of a drawing, the name left out.
std::vector<TColumn> Columns(const std::vector<TRecordingCanvas::TText>& texts)
{
    std::vector<TColumn> columns;
    // Kept in drawing order: size, date, time. An empty text is kept too, so an empty file's size
    // column appears as {150, ""} and not as a missing entry.
    for (const auto& text : texts)
        if (text.Align == TA_RIGHT)
            columns.push_back(TColumn{text.X, text.Text});
    return columns;
}

// Needed by the vector comparisons in EXPECT_EQ; PrintTo below makes their failures readable, as
// in 150:"1,234".
bool operator==(const TColumn& a, const TColumn& b)
{
    return a.X == b.X && a.Text == b.Text;
}

void PrintTo(const TColumn& column, std::ostream* out)
{
    *out << column.X << ":\"" << column.Text << '"';
}

} // namespace

// A screen edge is the position itself, a left edge adds the row's left, and a relative one adds
// the previous column's x and the own width: 5 + 138 + 36 = 179. Sums wrap as 16-bit numbers do:
// 32767 + 10 + 10 = 32787, less 65536, is -32749.
TEST(ExtFileListBox, ColumnX)
{
    const struct {
        const char* name;
        OffsetType kind;
        // The values are given in the order pos, x, width, left, as the call below passes them.
        std::int16_t pos, x, width, left;
        std::int16_t expected;
    } cases[] = {
        {"screen edge ignores the rest", OffsetType::ScreenEdge, 120, 999, 99, 50, 120},
        {"screen edge, negative", OffsetType::ScreenEdge, -4, 999, 99, 50, -4},
        {"left edge", OffsetType::LeftEdge, 200, 999, 99, 10, 210},
        {"left edge, negative", OffsetType::LeftEdge, -15, 999, 99, 10, -5},
        {"relative", OffsetType::Relative, 5, 138, 36, 0, 179},
        {"relative, negative", OffsetType::Relative, -100, 72, 66, 0, 38},
        {"relative wraps in 16 bits", OffsetType::Relative, 32767, 10, 10, 0, -32749},
        {"left edge wraps in 16 bits", OffsetType::LeftEdge, 32767, 0, 0, 1, -32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnX(c.kind, c.pos, c.x, c.width, c.left), c.expected) << c.name;
}

// The default edges add up from the fixed measure: name 72 + size 78 = 150, then 5 + 48 for the
// date = 203, then 5 + 66 for the time = 274. A column that is hidden or moved shifts those placed
// relative to it, and the cases differ from these numbers by just that.
TEST_F(ExtFileTest, ColumnEdges)
{
    const QPixmap picture(16, 15);
    const struct {
        const char* name;
        std::function<void(TTestExtList&)> setup;
        int left;
        std::vector<TColumn> expected;
        const char* drawnName = "a.txt"; // cut to the room the columns leave
    } cases[] = {
        {"defaults, ending 2 pixels inside the row",
         [](TTestExtList&) {},
         0,
         {{150, "1,234"}, {203, "1/5/97"}, {274, "2:07:09 pm"}}},
        {"defaults, row at 10", [](TTestExtList&) {}, 10, {{160, "1,234"}, {213, "1/5/97"}, {284, "2:07:09 pm"}}},
        {"size off", [](TTestExtList& l) { l.SetShowSize(false); }, 0, {{125, "1/5/97"}, {196, "2:07:09 pm"}}},
        {"date off", [](TTestExtList& l) { l.SetShowDate(false); }, 0, {{150, "1,234"}, {221, "2:07:09 pm"}}},
        {"all off",
         [](TTestExtList& l) {
             // With the size hidden its width drops out of the sum, as "size off" shows: 72 + 5 +
             // 48 = 125 for the date. With all three hidden only the name is drawn.
             l.SetShowSize(false);
             l.SetShowDate(false);
             l.SetShowTime(false);
         },
         0,
         {}},
        {"size at screen edge 120",
         [](TTestExtList& l) {
             // A screen edge does not add the row's left of 30, so the size ends at 120. The date
             // and time still follow it: 120 + 5 + 48 = 173 and 173 + 5 + 66 = 244.
             l.SetSizeOffset(OffsetType::ScreenEdge);
             l.SetSizePos(120);
         },
         30,
         {{120, "1,234"}, {173, "1/5/97"}, {244, "2:07:09 pm"}}}, // "1,234" begins right of the name
        {"date at left edge 200",
         [](TTestExtList& l) {
             // The size stays at 150 while the date goes to 0 + 200 and takes the time along: 200
             // + 5 + 66 = 271.
             l.SetDateOffset(OffsetType::LeftEdge);
             l.SetDatePos(200);
         },
         0,
         {{150, "1,234"}, {200, "1/5/97"}, {271, "2:07:09 pm"}}},
        {"date at left edge 200, row at 10",
         [](TTestExtList& l) {
             // The same setting in a row that begins at 10: all three edges move by 10, where a
             // screen edge would have stayed.
             l.SetDateOffset(OffsetType::LeftEdge);
             l.SetDatePos(200);
         },
         10,
         {{160, "1,234"}, {210, "1/5/97"}, {281, "2:07:09 pm"}}},
        {"time at screen edge left of the date",
         [](TTestExtList& l) {
             // Nothing follows the time column, so moving it to 100 leaves the size and date where
             // they were, even though the texts now overlap.
             l.SetTimeOffset(OffsetType::ScreenEdge);
             l.SetTimePos(100);
         },
         0,
         {{150, "1,234"}, {203, "1/5/97"}, {100, "2:07:09 pm"}}},
        {"negative size offset over the name",
         [](TTestExtList& l) { l.SetSizePos(-100); },
         0,
         {{50, "1,234"}, {103, "1/5/97"}, {174, "2:07:09 pm"}},
         "a\u2026"}, // "1,234" is drawn over the name's end
        {"separator off",
         [](TTestExtList& l) { l.SetSeparator(false); },
         0,
         {{132, "1234"}, {185, "1/5/97"}, {256, "2:07:09 pm"}}},
        {"glyphs on",
         [&picture](TTestExtList& l) {
             // The picture adds 16 + 6 = 22 to each edge, which would put the time at 296 in a row
             // that ends at 276. All three columns are moved left by the same 21 pixels, so 172,
             // 225 and 296 become 151, 204 and 275.
             l.SetPictures(picture, picture, picture);
             l.SetShowGlyphs(true);
         },
         0,
         {{151, "1,234"}, {204, "1/5/97"}, {275, "2:07:09 pm"}}}, // pulled in to 1 pixel inside the row
        {"glyphs on without pictures",
         [](TTestExtList& l) {
             // Empty pixmaps take no room even with glyphs switched on, so the edges are the
             // defaults again.
             l.SetPictures(QPixmap(), QPixmap(), QPixmap());
             l.SetShowGlyphs(true);
         },
         0,
         {{150, "1,234"}, {203, "1/5/97"}, {274, "2:07:09 pm"}}},
    };
    // A lambda, so that a failed ASSERT ends only the case at hand and the loop goes on to the
    // next. The other table tests do the same.
    const auto checkRow = [&](const auto& c) {
        // A new list for each case keeps one case's settings out of the next.
        TTestExtList list;
        list.SetDirectory(FRoot);
        list.HandleNeeded();
        c.setup(list);
        // Looked up after the setup, because a setter that changes a value rebuilds the listing.
        const int index = IndexOf(list, "a.txt");
        ASSERT_GE(index, 0) << c.name;
        list.DrawRow(index, TRect{c.left, 26, c.left + 276, 39}, 0);
        EXPECT_EQ(Columns(list.Recorder.Texts), c.expected) << c.name;
        ASSERT_FALSE(list.Recorder.Texts.empty()) << c.name;
        const auto& name = list.Recorder.Texts.front();
        EXPECT_EQ(name.Text, c.drawnName) << c.name;
        EXPECT_EQ(name.Y, 26) << c.name;
        // The name begins 2 pixels into the row, or 22 when a picture was drawn before it. Whether
        // one was drawn is taken from the recording and not from the case.
        EXPECT_EQ(name.X, c.left + (list.Recorder.Pictures.empty() ? 2 : 22)) << c.name;
        for (const auto& text : list.Recorder.Texts)
            EXPECT_EQ(text.Y, 26) << c.name << ": " << text.Text;
        // A 15-pixel picture in the 13-pixel row at 26..39, centred: (26 + 39 - 15) div 2.
        for (const QPoint& at : list.Recorder.Pictures)
            EXPECT_EQ(at, QPoint(c.left + 2, 25)) << c.name;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

// Column texts come from the file at hand, while the edges come from the widths common to the
// listing, so rows with very different texts still end at 150, 203 and 274. The widest size here,
// "5,368,709,120", is 13 characters or 78 pixels, the full size column.
TEST_F(ExtFileTest, WhatEachRowShows)
{
    // Directories are not in the list until asked for. A shown directory has no column texts,
    // whereas a file whose name merely begins with a bracket has all three.
    FList.SetFileType(ftNormal | ftDirectory);
    const struct {
        const char* name;
        const char* row;
        const char* drawnName;
        std::vector<TColumn> expected;
    } cases[] = {
        {"a file", "a.txt", "a.txt", {{150, "1,234"}, {203, "1/5/97"}, {274, "2:07:09 pm"}}},
        {"5 GiB, before 1980", "big", "big", {{150, "5,368,709,120"}, {203, "6/1/75"}, {274, "10:20:30 am"}}},
        {"0 bytes, texts wider than the clock's",
         "empty",
         "empty",
         {{150, ""}, {203, "12/25/97"}, {274, "10:00:00 pm"}}},
        {"a directory", "[sub]", "[sub]", {}},
        {"a file whose name begins with [",
         "[draft].txt",
         "[draft].txt",
         {{150, "10"}, {203, "1/5/97"}, {274, "2:07:09 pm"}}},
    };
    for (const auto& c : cases) {
        const auto texts = Draw(c.row);
        EXPECT_EQ(Columns(texts), c.expected) << c.name;
        EXPECT_EQ(texts.front().Text, c.drawnName) << c.name;
        // 72 and 66 must not change from row to row, or the columns would not line up down the
        // list.
        EXPECT_EQ(FList.NameWidth(), 72) << c.name << ": measured for every row";
        EXPECT_EQ(FList.TimeWidth(), 66) << c.name;
    }
    // The zero size is an empty text with separators and "0" without them. The edge moves as well:
    // "5368709120" needs 60 pixels, so the column ends at 72 + 60 = 132.
    FList.SetSeparator(false);
    EXPECT_EQ(Columns(Draw("empty")).front(), (TColumn{132, "0"}));
}

TEST_F(ExtFileTest, NamesThatWouldLookAlikeAreDrawnApart)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* drawn;
    } cases[] = {
        {"a name with a newline", "newline\n.txt", "newline\\n.txt"},
        {"the name without it", "newline.txt", "newline.txt"},
        {"an invalid byte", "caf\xe9", "caf\\351"},
        {"another invalid byte", "caf\xe8", "caf\\350"},
    };
    // SetUp has already listed the folder, so these files have no rows yet. The SetSizePos call
    // that follows makes room and also reads the folder again, which brings them in.
    for (const auto& c : cases)
        MakeFile(JoinPath(FRoot, c.bytes), 1, At(1997, 1, 5, 14, 7, 9));
    // Room for the whole names: cutting them is another matter.
    FList.SetSizePos(100);
    std::set<std::string> drawn;
    const auto checkRow = [&](const auto& c) {
        int index = -1;
        // Searched by the bytes of the name on disk, because the shown texts are what this test
        // checks.
        for (int i = 0; i < FList.Count(); ++i)
            if (FList.ItemName(i) == c.bytes)
                index = i;
        ASSERT_GE(index, 0) << c.name << ": listed byte for byte";
        FList.Recorder.Texts.clear();
        FList.DrawRow(index, TRect{0, 26, 600, 39}, 0);
        ASSERT_FALSE(FList.Recorder.Texts.empty()) << c.name;
        EXPECT_EQ(FList.Recorder.Texts.front().Text, c.drawn) << c.name;
        EXPECT_EQ(Columns(FList.Recorder.Texts).size(), 3u) << c.name << ": looked up by its exact name";
        // The drawn texts are gathered in a set, so two names drawn alike would leave it smaller
        // than the table.
        drawn.insert(FList.Recorder.Texts.front().Text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
    EXPECT_EQ(drawn.size(), std::size(cases)) << "two rows read alike";
    // QTemporaryDir removes by decoded names and cannot reach these.
    for (const auto& c : cases)
        unlink(JoinPath(FRoot, c.bytes).constData());
}

// A size column pulled left over the names leaves them, for some positions,
// room for no cut that keeps a letter: there the cut gives way, the name is
// drawn whole under the column as where the column lies over its beginning,
// and no two rows read alike ("…" or nothing).
TEST_F(ExtFileTest, WhereNoCutFitsTheNameIsDrawnWhole)
{
    // Besides the fixture's files, two whose cut to a letter or two reads alike.
    for (const char* name : {"b.txt", "draft-1.txt", "draft-2.txt"})
        MakeFile(JoinPath(FRoot, name), 1234, At(1997, 1, 5, 14, 7, 9));
    // Guards against a test that passes without meeting its case: if no position made a name give
    // up its cut, the final check fails.
    int wholeWhereNoneFits = 0;
    // The size column's edge runs from 150 - 160 = -10 to 150. For a.txt, which covers 2 to 32,
    // "1,234" begins at 120 + pos, so it starts inside the name for positions from -117 to -89.
    for (int pos = -160; pos <= 0; ++pos) {
        SCOPED_TRACE(testing::Message() << "SizePos " << pos);
        FList.SetSizePos(std::int16_t(pos));
        std::set<std::string> drawn;
        for (int index = 0; index < FList.Count(); ++index) {
            const QString name = FList.ItemText(index);
            FList.Recorder.Texts.clear();
            FList.DrawRow(index, TRect{0, 26, 276, 39}, 0);
            ASSERT_FALSE(FList.Recorder.Texts.empty());
            const QString shown = QString::fromStdString(FList.Recorder.Texts.front().Text);
            // False for a lone "…" (1 < 1) and for an empty text (0 < 0), so both fail here; one
            // letter beside the ellipsis is enough to pass.
            EXPECT_LT(shown.count(QChar(0x2026)), shown.size())
                << name.toStdString() << " drawn as \"" << shown.toStdString() << "\", without a letter";
            // Whole, with the size text beginning inside it.
            const int nameLeft = FList.Recorder.Texts.front().X;
            const std::vector<TColumn> columns = Columns(FList.Recorder.Texts);
            // The size text's left edge, from its right edge and 6 pixels a character. Rows
            // without columns get 0, which is left of the name and so is not counted below.
            const int sizeLeft = columns.empty() ? 0 : columns[0].X - 6 * int(columns[0].Text.size());
            // Adds 1 when the name is drawn whole although the size column's text begins strictly
            // inside it.
            wholeWhereNoneFits += shown == name && sizeLeft > nameLeft && sizeLeft < nameLeft + 6 * int(name.size());
            drawn.insert(shown.toStdString());
        }
        EXPECT_EQ(drawn.size(), std::size_t(FList.Count())) << "two rows read alike";
    }
    EXPECT_GT(wholeWhereNoneFits, 0) << "no position left a name too little room";
}

// A clock whose date and time texts are short: one-digit month, day and hour.
TDateTime NineOnTheFifthOfJanuary()
{
    return At(1997, 1, 5, 9, 5, 0);
}

// The clock's own texts are short here, "1/5/97" and "9:05:00 am", so columns measured by them
// alone would be too narrow for these files. The expected edges are the usual 150, 203 and 274,
// which shows that the widest samples are used as well.
TEST_F(ExtFileTest, WiderTextsThanTheClocksStayInTheirColumns)
{
    const struct {
        const char* name;
        std::int64_t size;
        TDateTime time;
        std::vector<TColumn> expected;
    } cases[] = {
        {"AUTOEXEC.BAT", 412, At(1996, 8, 24, 9, 30, 0), {{150, "412"}, {203, "8/24/96"}, {274, "9:30:00 am"}}},
        {"late.txt", 7, At(2026, 12, 1, 10, 5, 0), {{150, "7"}, {203, "12/1/26"}, {274, "10:05:00 am"}}},
        {"widest.txt",
         888888888,
         At(2026, 12, 28, 22, 58, 58),
         {{150, "888,888,888"}, {203, "12/28/26"}, {274, "10:58:58 pm"}}},
    };
    // Made before the new list reads the folder. The fixture's 5 GiB file is in it too and keeps
    // the size column at 78.
    for (const auto& c : cases)
        MakeFile(JoinPath(FRoot, c.name), c.size, c.time);
    TTestExtList list;
    list.SetClock(NineOnTheFifthOfJanuary);
    list.SetDirectory(FRoot);
    list.HandleNeeded();
    const auto checkRow = [&](const auto& c) {
        const int index = IndexOf(list, c.name);
        ASSERT_GE(index, 0) << c.name;
        list.Recorder.Texts.clear();
        list.DrawRow(index, TRect{0, 26, 276, 39}, 0);
        const std::vector<TColumn> columns = Columns(list.Recorder.Texts);
        EXPECT_EQ(columns, c.expected) << c.name;
        // Right-aligned: a text covers [edge - width, edge).
        for (std::size_t i = 1; i < columns.size(); ++i)
            EXPECT_GE(columns[i].X - 6 * int(columns[i].Text.size()), columns[i - 1].X + 5)
                << c.name << ": \"" << columns[i].Text << "\" reaches into \"" << columns[i - 1].Text << '"';
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

// Size and time are looked up when the row is drawn, not kept from the listing. When the look-up
// fails, the row falls back to its name with no column texts and no exception.
TEST_F(ExtFileTest, AFileGoneSinceTheListingShowsOnlyItsName)
{
    ASSERT_EQ(unlink(JoinPath(FRoot, "a.txt").constData()), 0);
    const auto texts = Draw("a.txt");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front().Text, "a.txt");
}

// Times far beyond what a date-time holds, on a file system that keeps them
// (tmpfs; ext4 clamps to 2446). The tests run with TZ=UTC.
TEST_F(ExtFileTest, FarTimesShowTheirDateOrNone)
{
    struct statfs shm {};
    if (statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    // The folder must be on tmpfs, so it cannot be the fixture's, and the times are set a second
    // time below because MakeFile takes only a date-time.
    QTemporaryDir folder(QStringLiteral("/dev/shm/extfile-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QByteArray root = QFile::encodeName(folder.path());
    // No big file here, so the size column is as wide as the sample "888,888,888", 66 pixels: 72 +
    // 66 = 138, then 138 + 5 + 48 = 191 and 191 + 5 + 66 = 262. Outside the years 1 to 9999 the
    // date and time are left out and the size stays.
    const struct {
        const char* name;
        std::int64_t seconds;
        std::vector<TColumn> expected;
    } cases[] = {
        {"year-1", -62135596800, {{138, "10"}, {191, "1/1/01"}, {262, "12:00:00 am"}}},
        {"year-9999", 253402300799, {{138, "10"}, {191, "12/31/99"}, {262, "11:59:59 pm"}}},
        {"year-10000", 253402300800, {{138, "10"}}},
        {"year-0", -62135596801, {{138, "10"}}},
        // The last second whose year still fits the C library's broken-down time.
        {"year-2147485547", 67768036191676799, {{138, "10"}}},
        {"beyond-the-broken-down-time", 67768036191676800, {{138, "10"}}},
    };
    for (const auto& c : cases) {
        const QByteArray path = JoinPath(root, c.name);
        MakeFile(path, 10, At(1997, 1, 5, 14, 7, 9));
        const timespec times[2] = {{time_t(c.seconds), 0}, {time_t(c.seconds), 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.constData(), times, 0), 0) << c.name;
    }
    TTestExtList list;
    list.SetDirectory(root);
    list.HandleNeeded();
    const auto checkRow = [&](const auto& c) {
        struct stat status {};
        ASSERT_EQ(stat(JoinPath(root, c.name).constData(), &status), 0);
        // Checks that the file system stored the time unchanged. Without this a clamped time would
        // be tested in place of the one in the table.
        ASSERT_EQ(status.st_mtim.tv_sec, c.seconds) << c.name << ": tmpfs keeps the time";
        const int index = IndexOf(list, c.name);
        ASSERT_GE(index, 0) << c.name;
        list.Recorder.Texts.clear();
        list.DrawRow(index, TRect{0, 26, 276, 39}, 0);
        EXPECT_EQ(Columns(list.Recorder.Texts), c.expected) << c.name;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
    // `folder` is destroyed at the end of this test, before TearDown runs, so the directory is
    // left here.
    ChangeDirectory(FStart);
}

TEST_F(ExtFileTest, MeasuresTheSamplesEveryRow)
{
    // Needs no drawing: the widths depend on the samples and the listing, not on a particular row.
    FList.CalcColumnWidths();
    EXPECT_EQ(FList.NameWidth(), 72);
    EXPECT_EQ(FList.SizeWidth(), 78) << "the 5 GiB file's 5,368,709,120, wider than 888,888,888";
    EXPECT_EQ(FList.DateWidth(), 48);
    EXPECT_EQ(FList.TimeWidth(), 66);
    FList.SetSeparator(false);
    FList.CalcColumnWidths();
    EXPECT_EQ(FList.SizeWidth(), 60) << "5368709120";
    // Reset just before the drawing, since the calls above have been counted. The total is 2 + 2 +
    // 2 + 3 + 3 + 3 = 15, so a sample added to or dropped from the measuring changes it.
    FList.Recorder.Measures = 0;
    Draw("a.txt");
    EXPECT_EQ(FList.Recorder.Measures, 15) << "name and narrowest name, size and largest size, two dates, three "
                                              "times, three without seconds and the row's three texts";
}

TEST_F(ExtFileTest, TextAlignmentIsRestoredAfterEveryRow)
{
    // Set by the test and not the canvas's own starting value, so a drawing that put back a fixed
    // alignment, instead of the one it found, would fail.
    constexpr unsigned Previous = 24;
    FList.Canvas().Handle()->SetTextAlign(Previous);
    const auto texts = Draw("a.txt");
    EXPECT_EQ(FList.Canvas().Handle()->TextAlign(), Previous);
    ASSERT_EQ(texts.size(), 4u);
    // The name must take the caller's alignment. Only the column texts that follow are anchored at
    // their right edge.
    EXPECT_EQ(texts[0].Align, Previous) << "the name is drawn before the switch";
    EXPECT_EQ(FList.Canvas().Handle()->TextAlign(), Previous);
    FList.SetFileType(ftNormal | ftDirectory);
    // A directory row has no columns and so takes a shorter way through the drawing, which must
    // leave the alignment alone too.
    Draw("[sub]");
    EXPECT_EQ(FList.Canvas().Handle()->TextAlign(), Previous);
}

TEST_F(ExtFileTest, AnEmptyFolderDrawsAndMeasuresNothing)
{
    QTemporaryDir empty;
    TTestExtList list;
    list.SetDirectory(QFile::encodeName(empty.path()));
    list.HandleNeeded();
    list.resize(276, 273);
    QImage image(276, 273, QImage::Format_RGB32);
    QPainter painter(&image);
    // Goes through the painting of the whole list rather than DrawRow, as there is no row to draw.
    // With no files not even the samples are measured.
    list.PaintRows(painter, image.rect());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Recorder.Texts.empty());
    EXPECT_EQ(list.Recorder.Measures, 0);
}

TEST_F(ExtFileTest, PropertyDefaultsAndReReads)
{
    TExtFileListBox fresh;
    EXPECT_TRUE(fresh.ShowSize());
    EXPECT_TRUE(fresh.ShowDate());
    EXPECT_TRUE(fresh.ShowTime());
    EXPECT_EQ(fresh.SizePos(), 0);
    EXPECT_EQ(fresh.DatePos(), 5);
    EXPECT_EQ(fresh.TimePos(), 5);
    EXPECT_TRUE(fresh.Separator());
    EXPECT_EQ(fresh.SizeOffset(), OffsetType::Relative);
    EXPECT_EQ(fresh.DateOffset(), OffsetType::Relative);
    EXPECT_EQ(fresh.TimeOffset(), OffsetType::Relative);
    // The widths are 0 until something has been measured.
    EXPECT_EQ(fresh.NameWidth(), 0);
    EXPECT_EQ(fresh.SizeWidth(), 0);
    EXPECT_EQ(fresh.DateWidth(), 0);
    EXPECT_EQ(fresh.TimeWidth(), 0);

    // Each setter: its current value again, then another value.
    const struct {
        const char* name;
        std::function<void(TExtFileListBox&)> same;
        std::function<void(TExtFileListBox&)> other;
        std::function<bool(const TExtFileListBox&)> stored;
    } setters[] = {
        {"ShowSize", [](auto& l) { l.SetShowSize(true); }, [](auto& l) { l.SetShowSize(false); },
         [](const auto& l) { return !l.ShowSize(); }},
        {"ShowDate", [](auto& l) { l.SetShowDate(true); }, [](auto& l) { l.SetShowDate(false); },
         [](const auto& l) { return !l.ShowDate(); }},
        {"ShowTime", [](auto& l) { l.SetShowTime(true); }, [](auto& l) { l.SetShowTime(false); },
         [](const auto& l) { return !l.ShowTime(); }},
        {"SizePos", [](auto& l) { l.SetSizePos(0); }, [](auto& l) { l.SetSizePos(-7); },
         [](const auto& l) { return l.SizePos() == -7; }},
        {"DatePos", [](auto& l) { l.SetDatePos(5); }, [](auto& l) { l.SetDatePos(6); },
         [](const auto& l) { return l.DatePos() == 6; }},
        {"TimePos", [](auto& l) { l.SetTimePos(5); }, [](auto& l) { l.SetTimePos(300); },
         [](const auto& l) { return l.TimePos() == 300; }},
        {"Separator", [](auto& l) { l.SetSeparator(true); }, [](auto& l) { l.SetSeparator(false); },
         [](const auto& l) { return !l.Separator(); }},
        {"SizeOffset", [](auto& l) { l.SetSizeOffset(OffsetType::Relative); },
         [](auto& l) { l.SetSizeOffset(OffsetType::ScreenEdge); },
         [](const auto& l) { return l.SizeOffset() == OffsetType::ScreenEdge; }},
        {"DateOffset", [](auto& l) { l.SetDateOffset(OffsetType::Relative); },
         [](auto& l) { l.SetDateOffset(OffsetType::LeftEdge); },
         [](const auto& l) { return l.DateOffset() == OffsetType::LeftEdge; }},
        {"TimeOffset", [](auto& l) { l.SetTimeOffset(OffsetType::Relative); },
         [](auto& l) { l.SetTimeOffset(OffsetType::ScreenEdge); },
         [](const auto& l) { return l.TimeOffset() == OffsetType::ScreenEdge; }},
    };
    for (const auto& s : setters) {
        // First half: a list without a window. The setter must keep the value but not read the
        // folder, so the change handler stays silent.
        TExtFileListBox list;
        int changes = 0;
        list.SetOnChange([&changes] { ++changes; });
        list.SetDirectory(FRoot);
        s.other(list);
        EXPECT_TRUE(s.stored(list)) << s.name << ": stored before the window";
        EXPECT_EQ(changes, 0) << s.name << ": no re-read before the window";

        TExtFileListBox shown;
        shown.SetDirectory(FRoot);
        shown.HandleNeeded();
        // Attached after the window is made, so the first reading of the folder is not counted.
        // The counter is shared with the first half, which must have left it at 0.
        shown.SetOnChange([&changes] { ++changes; });
        // Row 0 is selected as a marker: it survives a call that does nothing and is lost,
        // becoming -1, when the listing is rebuilt.
        shown.SetItemIndex(0);
        s.same(shown);
        EXPECT_EQ(changes, 0) << s.name << ": the same value";
        EXPECT_EQ(shown.ItemIndex(), 0) << s.name;
        s.other(shown);
        EXPECT_EQ(changes, 1) << s.name << ": another value";
        EXPECT_EQ(shown.ItemIndex(), -1) << s.name << ": the listing was rebuilt";
        EXPECT_TRUE(s.stored(shown)) << s.name;
    }
}

// The setter stores its value before it reads the folder, so an exception from the reading leaves
// the new value in place and does not roll it back.
TEST_F(ExtFileTest, AReReadThatFailsKeepsTheNewValue)
{
    QTemporaryDir doomed;
    FList.SetDirectory(QFile::encodeName(doomed.path()));
    // The folder goes after the list was given it, so the reading that SetSizePos starts is the
    // one that fails.
    ASSERT_TRUE(doomed.remove());
    EXPECT_THROW(FList.SetSizePos(40), EInOutError);
    EXPECT_EQ(FList.SizePos(), 40);
}

// The list placed, sized and set as the main window has it, on a folder.
void ShowAsInTheMainWindow(QWidget& window, TExtFileListBox& list, const QByteArray& folder)
{
    // At 13 pixels a row, 273 pixels hold at most 21 rows. Tests that want a scroll bar list 22
    // files or more.
    window.resize(300, 300);
    list.SetBounds(12, 12, 276, 273);
    list.SetItemHeight(13);
    list.SetMultiSelect(true);
    list.SetDirectory(folder);
    window.show();
}

TEST_F(ExtFileTest, RenderedOffscreen)
{
    ChangeDirectory(FStart);
    QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path());
    const struct {
        const char* name;
        std::int64_t size;
        TDateTime time;
    } files[] = {
        {"AUTOEXEC.BAT", 412, At(1996, 8, 24, 9, 30, 0)},
        {"budget-1997.xls", 88064, At(1997, 1, 3, 17, 45, 12)},
        {"CONFIG.SYS", 230, At(1996, 8, 24, 9, 31, 6)},
        {"holiday.bmp", 2359350, At(1996, 12, 27, 11, 2, 40)},
        {"letter.doc", 0, At(1997, 1, 5, 8, 0, 0)},
        {"notes.txt", 1234, At(1997, 1, 5, 14, 7, 9)},
        {"old-backup.zip", 734003200, At(1975, 6, 1, 10, 20, 30)},
        {"video.iso", 5LL << 30, At(2024, 2, 29, 23, 59, 58)},
    };
    // Made before the list sees the folder, so one listing has them all.
    for (const auto& f : files)
        MakeFile(JoinPath(root, f.name), f.size, f.time);

    QWidget window;
    // Declared after its parent window, so it is destroyed first and the window does not try to
    // delete it as a child.
    TExtFileListBox list(&window);
    list.SetClock(FixedNow);
    ShowAsInTheMainWindow(window, list, root);
    ASSERT_EQ(list.Count(), 8);
    // Two selected rows, one of them the current one, put both looks in the picture. Row 5, which
    // is measured below, stays unselected so that its background is plain.
    list.SetSelected(1, true);
    list.SetSelected(2, true);
    list.SetItemIndex(2);
    QApplication::setActiveWindow(&window);
    list.setFocus();
    ASSERT_TRUE(list.hasFocus()) << "the focus rectangle shows only with the focus";

    const QImage image = list.grab().toImage();
    const QString path = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("filelist.png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::printf("rendering saved to %s\n", qPrintable(path));

    // The size column of "notes.txt", dated like the clock, ends at its edge:
    // ink just left of it, none to its right up to the date text 5 pixels on.
    // The columns end 2 pixels inside the row, the time column last.
    ASSERT_EQ(list.ItemText(5), "notes.txt");
    // The picture is of the whole list, while row rectangles are relative to the viewport. This
    // offset carries a row position over into the picture.
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    const TRect row = list.ItemRect(5);
    // The edge is the smaller of two: where the rule puts it, and where it lands when the columns
    // are pulled in from the row's right end, found by taking off the gap, the time and date
    // widths and their offsets.
    const int sizeEdge = origin.x() + std::min(row.Left + list.NameWidth() + list.SizeWidth(),
                                               row.Right - EdgeGap - list.TimeWidth() - list.TimePos() -
                                                   list.DateWidth() - list.DatePos());
    // Taken 1 pixel into the row's top left corner, left of where the name begins.
    const QColor background = image.pixelColor(origin.x() + 1, origin.y() + row.Top + 1);
    // Looks for a pixel that differs from the background over the row's full height, in the
    // columns from `from` up to but not including `to`.
    const auto inkInColumns = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = origin.y() + row.Top; y < origin.y() + row.Bottom; ++y)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkInColumns(sizeEdge - 4, sizeEdge)) << "size text against its edge at " << sizeEdge;
    // Glyphs are placed at fractional advances, so antialiased ink may touch
    // the edge pixel itself, never the ones beyond.
    EXPECT_FALSE(inkInColumns(sizeEdge + 1, sizeEdge + 4)) << "nothing right of the size edge";
}

namespace {

// Paints as the list always does and records where each text went.
class TPaintedCanvas : public TCanvas {
public:
    // A text's extent in pixels of the real font. Left and Right are worked out from the anchor,
    // so they mean the same for names and columns.
    struct TDrawn {
        int Left;
        int Right;
        int Y;
        std::string Text;
        bool Column; // right-aligned
    };

    void TextOut(int x, int y, const QString& text) override
    {
        // Both values are read before the text is painted. For a right-aligned text x is its right
        // edge and the width goes to the left; otherwise it goes to the right.
        const int width = TextWidth(text);
        const bool column = Handle()->TextAlign() & TA_RIGHT;
        Drawn.push_back(TDrawn{column ? x - width : x, column ? x : x + width, y, text.toStdString(), column});
        TCanvas::TextOut(x, y, text);
    }

    std::vector<TDrawn> Drawn;
};

// The counterpart of TTestExtList for real painting: the same fixed clock, but true text widths
// and visible pixels.
class TPaintedExtList : public TExtFileListBox {
public:
    explicit TPaintedExtList(QWidget* parent) : TExtFileListBox(parent) { SetClock(FixedNow); }
    TCanvas& Canvas() override { return Painted; }

    TPaintedCanvas Painted;
};

// The settings a locale gives the program, or nothing when it is not installed.
std::optional<TFormatSettings> LocaleSettings(const char* locale)
{
    // Copied into strings, because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string time = setlocale(LC_TIME, nullptr);
    const std::string numeric = setlocale(LC_NUMERIC, nullptr);
    std::optional<TFormatSettings> settings;
    if (setlocale(LC_TIME, locale) && setlocale(LC_NUMERIC, locale))
        settings = ReadProcessFormatSettings();
    // The locale belongs to the whole process, so both categories are put back whether or not the
    // change worked, also when only the first of the two took effect.
    setlocale(LC_TIME, time.c_str());
    setlocale(LC_NUMERIC, numeric.c_str());
    return settings;
}

// A locale's settings, the defaults for none; nothing, with a failure, for
// a locale that is not installed.
std::optional<TFormatSettings> SettingsOrDefaults(const char* locale)
{
    // No locale means the built-in settings, and the process's locale is not touched. Callers must
    // stop when they get nothing: the failure has been recorded by then.
    if (!locale)
        return TFormatSettings();
    const std::optional<TFormatSettings> settings = LocaleSettings(locale);
    if (!settings)
        ADD_FAILURE() << locale << " is not installed (Debian: locales-all)";
    return settings;
}

// A file to be made. The name is raw bytes, since some cases use names that are not valid UTF-8.
struct TListedFile {
    QByteArray Name;
    std::int64_t Size;
    TDateTime Time;
};

// The tooltip's text as it reads on the screen: Qt shows a text that looks
// like markup as rich text.
std::string ShownToolTip()
{
    const QString tip = QToolTip::text();
    // Markup is resolved as Qt would do it. If "<b>report.pdf" were handed over unescaped, the tag
    // would vanish and the text read "report.pdf", which the comparison with the name would catch.
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText().toStdString();
}

// The window that shows the tooltip.
const QWidget* ToolTipLabel()
{
    // The label is a private class of Qt's, so it is found by its class name. It must also be
    // visible, as a hidden one may still be around from an earlier tip.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

// What one row must show: its name whole or cut, and its size and time texts.
struct TShownRow {
    const char* Name; // the whole name as shown, and its tip
    bool Cut;
    const char* Size;
    const char* Time;
};

// One folder as the main window's list shows it, and what its rows must show.
struct TListingCase {
    const char* Id; // the case's part of the test's name
    const char* Picture;
    const char* Locale;
    // Files are listed by the name on disk, Rows by the name as shown. Rows may name just some of
    // the files, or be empty, in which case only the checks made on all drawn rows apply.
    std::vector<TListedFile> Files;
    std::vector<TShownRow> Rows;
    bool ScrollBar;
    bool FitsInTheRow = true; // false: the columns pass the edge so that the names keep room
};

// Names the case by its id in gtest's messages and test list.
void PrintTo(const TListingCase& listing, std::ostream* out)
{
    *out << listing.Id;
}

// Covers long names that differ only near the end, names that look like markup, sizes of up to 14
// digits and two locales.
std::vector<TListingCase> ListingCases()
{
    // Both share a long beginning and are too long for the row, so a cut at the end would make
    // them read alike.
    const QByteArray draft = "Quarterly financial report for the board - DRAFT v1.pdf";
    const QByteArray final = "Quarterly financial report for the board - FINAL.pdf";
    std::vector<TListedFile> many;
    // Thirty rows of 13 pixels need 390 of the 273 available, which brings the scroll bar. The
    // names run from file-10 to file-39 with sizes from 1000 up, so file-30.txt has 1,020 bytes.
    for (int i = 0; i < 30; ++i)
        many.push_back(
            {QByteArray("file-") + QByteArray::number(i + 10) + ".txt", 1000 + i, At(1996, 8, 24, 22, 5, 0)});
    std::vector<TListedFile> manyAndABigFile = many;
    manyAndABigFile.push_back({"debian-12-dvd.iso", 4700000000, At(2023, 6, 10, 12, 0, 0)});
    return {
        {"LongNamesAndNamesThatLookedAlike",
         "filelist-long-names.png",
         nullptr,
         {{draft, 1234, At(1997, 1, 3, 17, 45, 12)},
          {final, 1240, At(1997, 1, 5, 9, 2, 0)},
          {"AUTOEXEC.BAT", 412, At(1996, 8, 24, 9, 30, 0)},
          {"newline\n.txt", 1, At(1997, 1, 5, 8, 0, 0)},
          {"newline.txt", 1, At(1997, 1, 5, 8, 0, 0)},
          {"caf\xe9", 5, At(1997, 1, 5, 8, 0, 0)},
          {"caf\xe8", 5, At(1997, 1, 5, 8, 0, 0)}},
         {{"Quarterly financial report for the board - DRAFT v1.pdf", true, "1,234", "5:45:12 pm"},
          {"Quarterly financial report for the board - FINAL.pdf", true, "1,240", "9:02:00 am"},
          {"AUTOEXEC.BAT", false, "412", "9:30:00 am"},
          {"newline\\n.txt", false, "1", "8:00:00 am"},
          {"newline.txt", false, "1", "8:00:00 am"},
          {"caf\\351", false, "5", "8:00:00 am"},
          {"caf\\350", false, "5", "8:00:00 am"}},
         false},
        {"NamesThatReadAsMarkup",
         "filelist-markup-names.png",
         nullptr,
         {{"<b>report.pdf", 10, At(1997, 1, 5, 8, 0, 0)},
          {"<img src=x>.txt", 10, At(1997, 1, 5, 8, 0, 0)},
          {"a &amp; b.txt", 10, At(1997, 1, 5, 8, 0, 0)}},
         {{"<b>report.pdf", false, "10", "8:00:00 am"},
          {"<img src=x>.txt", false, "10", "8:00:00 am"},
          {"a &amp; b.txt", false, "10", "8:00:00 am"}},
         false},
        {"SizesOf10And11And14Digits",
         "filelist-big-files.png",
         nullptr,
         {{"debian-12-dvd.iso", 4700000000, At(2023, 6, 10, 12, 0, 0)},
          {"windows-vm.qcow2", 50LL << 30, At(2026, 12, 28, 22, 58, 58)},
          {"array.img", 12345678901234, At(2025, 3, 1, 23, 59, 58)}},
         {{"debian-12-dvd.iso", true, "4,700,000,000", "12:00:00 pm"},
          {"windows-vm.qcow2", true, "53,687,091,200", "10:58:58 pm"},
          {"array.img", false, "12,345,678,901,234", "11:59:58 pm"}},
         false},
        {"EnUsWithAScrollBar",
         "filelist-en_US.png",
         "en_US.UTF-8",
         many,
         {{"file-10.txt", false, "1,000", "10:05:00 PM"}, {"file-30.txt", false, "1,020", "10:05:00 PM"}},
         true},
        // Dates and times as wide as ja_JP's beside a 10-digit size and a
        // scroll bar leave no room for names unless the columns give way.
        {"JaJpWithABigFileAndAScrollBar", "filelist-ja_JP.png", "ja_JP.UTF-8", manyAndABigFile, {}, true, false},
    };
}

// The main window's list, 276 x 273 with 13-pixel rows, painted with the
// program's font, once shown and drawn whole.
class RowsDrawnOffscreen : public ::testing::TestWithParam<TListingCase> {
protected:
    void SetUp() override
    {
        FStart = CurrentDirectory();
        const TListingCase& c = GetParam();
        const std::optional<TFormatSettings> localised = SettingsOrDefaults(c.Locale);
        if (!localised)
            return;
        const TFormatSettings settings = *localised;
        ASSERT_TRUE(FFolder.isValid());
        FRoot = QFile::encodeName(FFolder.path());
        for (const auto& f : c.Files)
            MakeFile(JoinPath(FRoot, f.Name), f.Size, f.Time);

        FList = std::make_unique<TPaintedExtList>(&FWindow);
        // Set before the list is shown, so its first painting already measures and formats with
        // the locale's texts.
        FList->SetFormatSettings(settings);
        ShowAsInTheMainWindow(FWindow, *FList, FRoot);
        // Lets the showing and layout finish, so the scroll bar has taken its share of the width
        // before the picture is made.
        QApplication::processEvents();
        // The recording is not cleared first, so a row painted both here and before may have its
        // texts twice. The checks on DrawnByRow look at the first text and at each one singly and
        // do not count them.
        FImage = FList->grab().toImage();
    }

    // The list made its folder current; QTemporaryDir removes by decoded
    // names and cannot reach every file.
    void TearDown() override
    {
        ChangeDirectory(FStart);
        for (const auto& f : GetParam().Files)
            unlink(JoinPath(FRoot, f.Name).constData());
    }

    // What the whole list drew, by the row's top.
    std::map<int, std::vector<TPaintedCanvas::TDrawn>> DrawnByRow() const
    {
        std::map<int, std::vector<TPaintedCanvas::TDrawn>> byRow;
        // A text's Y is its row's top, so the map gathers each row's texts in drawing order, name
        // first, and runs from the top row down.
        for (const auto& drawn : FList->Painted.Drawn)
            byRow[drawn.Y].push_back(drawn);
        return byRow;
    }

    QByteArray FStart;
    QTemporaryDir FFolder;
    QByteArray FRoot;
    QWidget FWindow;
    // Declared after FWindow, its parent, and so destroyed before it; the other way round the list
    // would be deleted twice.
    std::unique_ptr<TPaintedExtList> FList;
    QImage FImage;
};

} // namespace

// The rendering is saved here, and only here, for a person to look at.
TEST_P(RowsDrawnOffscreen, ShowTheScrollBarOnlyWhenTheyOverflow)
{
    EXPECT_EQ(FList->verticalScrollBar()->isVisible(), GetParam().ScrollBar);

    const QString path = QDir(QApplication::applicationDirPath()).filePath(QString::fromLatin1(GetParam().Picture));
    EXPECT_TRUE(FImage.save(path)) << path.toStdString();
    std::printf("rendering saved to %s\n", qPrintable(path));
}

// Every text inside the row, the time's last character included; a name
// comes first and ends before the first column's text begins.
TEST_P(RowsDrawnOffscreen, KeepEveryTextInsideTheRowAndNamesClearOfTheColumns)
{
    // The viewport leaves out the scroll bar, so a text that ran under the bar would fail.
    const int rowRight = FList->viewport()->width();
    for (const auto& drawn : FList->Painted.Drawn) {
        EXPECT_GE(drawn.Left, 0) << drawn.Text;
        if (GetParam().FitsInTheRow) {
            EXPECT_LE(drawn.Right, rowRight - EdgeGap) << drawn.Text;
        }
    }
    for (const auto& [y, texts] : DrawnByRow()) {
        EXPECT_FALSE(texts.front().Column) << "the name comes first, at " << y;
        for (const auto& text : texts) {
            // An empty size text has a position but no ink, so a name may pass it.
            if (text.Column && !text.Text.empty()) {
                EXPECT_LE(texts.front().Right + ColumnGap, text.Left)
                    << '"' << texts.front().Text << "\" runs into \"" << text.Text << '"';
            }
        }
    }
}

TEST_P(RowsDrawnOffscreen, NeverReadAlike)
{
    const auto byRow = DrawnByRow();
    std::set<std::string> names;
    for (const auto& [y, texts] : byRow)
        names.insert(texts.front().Text);
    EXPECT_EQ(names.size(), byRow.size()) << "two rows read alike";
}

// Each row scrolled to the top shows its name, whole or cut in the middle,
// its size and its time; resting on it shows the whole name as its tip.
TEST_P(RowsDrawnOffscreen, ShowNameSizeAndTimeAndTipTheWholeName)
{
    TPaintedExtList& list = *FList;
    const auto checkRow = [&](const TShownRow& row) {
        int index = -1;
        for (int i = 0; i < list.Count(); ++i)
            if (list.ItemText(i) == QString::fromUtf8(row.Name))
                index = i;
        ASSERT_GE(index, 0) << "not listed";
        // Brings the row into view, since only visible rows are drawn; the recording is then
        // cleared so that it holds just the next drawing.
        list.SetTopIndex(index);
        list.Painted.Drawn.clear();
        list.grab();
        std::vector<std::string> shown;
        // Compared with the row's actual top and not with 0, because a row near the end of the
        // list may be unable to reach the top.
        for (const auto& drawn : list.Painted.Drawn)
            if (drawn.Y == list.ItemRect(index).Top)
                shown.push_back(drawn.Text);
        ASSERT_EQ(shown.size(), 4u);
        if (row.Cut) {
            EXPECT_NE(shown[0], row.Name);
            EXPECT_NE(shown[0].find("\u2026"), std::string::npos) << shown[0];
            const std::string name(row.Name);
            EXPECT_EQ(shown[0].substr(0, 2), name.substr(0, 2)) << "the beginning stays";
            // The ellipsis is three bytes in UTF-8, so a name cut at its end would end in those
            // and not in its own last three characters.
            EXPECT_EQ(shown[0].substr(shown[0].size() - 3), name.substr(name.size() - 3)) << "the end stays";
        } else {
            EXPECT_EQ(shown[0], row.Name);
        }
        EXPECT_EQ(shown[1], row.Size);
        EXPECT_EQ(shown[3], row.Time);

        // A point well inside the 13-pixel row. The help event is sent directly, so the tip comes
        // without waiting for the mouse to rest.
        const QPoint at(20, list.ItemRect(index).Top + 5);
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        EXPECT_EQ(ShownToolTip(), row.Name);
        if (const QWidget* tip = ToolTipLabel()) {
            EXPECT_LT(tip->height(), 2 * tip->fontMetrics().lineSpacing()) << "the tip keeps to one line";
        } else {
            ADD_FAILURE() << "no tip shown";
        }
        // Clears the tip, so the next row cannot pass or fail on this one's.
        QToolTip::hideText();
    };
    for (const TShownRow& row : GetParam().Rows) {
        SCOPED_TRACE(row.Name);
        checkRow(row);
    }
}

// googletest wants the ids to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Listings, RowsDrawnOffscreen, ::testing::ValuesIn(ListingCases()),
                         [](const ::testing::TestParamInfo<TListingCase>& info) { return std::string(info.param.Id); });

// The columns' edges by the rule alone, in a row wide enough that nothing is
// pulled in: the size column ends at L + NameWidth + SizeWidth, the date 5 +
// DateWidth further, the time 5 + TimeWidth further again; a picture moves
// them all its width + 6 right. In the fixed-width measure NameWidth is 72,
// SizeWidth 78 (the 5 GiB file), DateWidth 48 and TimeWidth 66.
TEST_F(ExtFileTest, ColumnsWhereTheRulePlacesThem)
{
    const QPixmap picture(16, 15);
    const struct {
        const char* name;
        bool pictures;
        int left;
        std::vector<TColumn> expected;
    } cases[] = {
        {"no picture", false, 0, {{150, "1,234"}, {203, "1/5/97"}, {274, "2:07:09 pm"}}},
        {"no picture, row at 10", false, 10, {{160, "1,234"}, {213, "1/5/97"}, {284, "2:07:09 pm"}}},
        {"pictures", true, 0, {{172, "1,234"}, {225, "1/5/97"}, {296, "2:07:09 pm"}}},
        {"pictures, row at 10", true, 10, {{182, "1,234"}, {235, "1/5/97"}, {306, "2:07:09 pm"}}},
    };
    const auto check = [&](const auto& c) {
        TTestExtList list;
        list.SetDirectory(FRoot);
        list.HandleNeeded();
        // Pictures add 16 + 6 = 22 to each edge: 150 becomes 172. In this row of 600 the time at
        // 296 fits, so nothing moves back as it does at a width of 276.
        if (c.pictures) {
            list.SetPictures(picture, picture, picture);
            list.SetShowGlyphs(true);
        }
        const int index = IndexOf(list, "a.txt");
        ASSERT_GE(index, 0);
        list.DrawRow(index, TRect{c.left, 26, c.left + 600, 39}, 0);
        EXPECT_EQ(Columns(list.Recorder.Texts), c.expected);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Rows of the main window's list painted with the program's font: the
// columns where the rule places them while they fit, a name cut only where
// it would meet a text that is drawn, no two rows that read alike, and every
// time whole.
TEST_F(ExtFileTest, RowsDrawnWithTheProgramsFont)
{
    ChangeDirectory(FStart);
    const TDateTime evening = At(1996, 8, 24, 22, 5, 0);
    std::vector<TListedFile> many;
    // 22 rows of 13 pixels are 286, just over the 273 available, so the scroll bar appears.
    for (int i = 0; i < 22; ++i)
        many.push_back({QByteArray("file-") + QByteArray::number(i + 10) + ".txt", 1000 + i, evening});
    // Takes the first list by value and appends the second, so `many` stays as it is for the other
    // cases.
    const auto with = [](std::vector<TListedFile> files, const std::vector<TListedFile>& more) {
        files.insert(files.end(), more.begin(), more.end());
        return files;
    };
    const struct {
        const char* name;
        const char* locale;
        std::vector<TListedFile> files;
        std::vector<const char*> whole; // names drawn whole
        bool columnsAtTheRule;          // no row pulls its columns in
    } cases[] = {
        {"the C locale beside a scroll bar", nullptr, many, {"file-10.txt"}, true},
        {"8.3 names beside a small size",
         nullptr,
         {{"COMMAND.COM", 2, evening}, {"MMMMMMMM.MMM", 2, evening}, {"WWWWWWWW.WWW", 2, evening}},
         {"COMMAND.COM", "MMMMMMMM.MMM", "WWWWWWWW.WWW"},
         true},
        {"names a middle cut reads alike",
         nullptr,
         {{"sparse-a-2025-disk-image.img", 1234, evening},
          {"sparse-b-2025-disk-image.img", 1234, evening},
          {"sparse-c-2025-disk-image.img", 123456789, evening},
          {"Quarterly report - DRAFT v1.pdf", 1234, evening},
          {"Quarterly report - FINAL v1.pdf", 1234, evening},
          {"backup of the whole home folder, part A of the set.tar", 1234, evening},
          {"backup of the whole home folder, part B of the set.tar", 1234, evening}},
         {},
         true},
        {"names alike far from both ends beside a 9-digit size",
         nullptr,
         {{"backup of the whole home folder, part A of the set.tar", 123456789, evening},
          {"backup of the whole home folder, part B of the set.tar", 123456789, evening}},
         {},
         true},
        {"ja_JP with a big file and a scroll bar",
         "ja_JP.UTF-8",
         with(many, {{"debian-12-dvd.iso", 4700000000, At(2023, 6, 10, 12, 0, 0)}}),
         {},
         false},
    };
    const auto check = [&](const auto& c) {
        const std::optional<TFormatSettings> caseSettings = SettingsOrDefaults(c.locale);
        if (!caseSettings)
            return;
        const TFormatSettings& settings = *caseSettings;
        QTemporaryDir folder;
        const QByteArray root = QFile::encodeName(folder.path());
        // Each time's full text and its short one. A narrow row may show the short form, but a
        // text that is neither has been cut.
        std::set<std::string> times;
        for (const auto& f : c.files) {
            MakeFile(JoinPath(root, f.Name), f.Size, f.Time);
            times.insert(TimeToStr(f.Time, settings).toStdString());
            times.insert(ShortTimeToStr(f.Time, settings).toStdString());
        }
        QWidget window;
        TPaintedExtList list(&window);
        list.SetFormatSettings(settings);
        ShowAsInTheMainWindow(window, list, root);
        QApplication::processEvents();
        // Drops what was painted while the window was being shown, so each row is recorded once
        // and must have exactly four texts.
        list.Painted.Drawn.clear();
        list.grab();

        const int rowRight = list.viewport()->width();
        std::map<int, std::vector<TPaintedCanvas::TDrawn>> byRow;
        for (const auto& drawn : list.Painted.Drawn)
            byRow[drawn.Y].push_back(drawn);
        ASSERT_FALSE(byRow.empty());
        std::set<std::string> names;
        for (const auto& [y, texts] : byRow) {
            // Noted without leaving the case, so the remaining rows are still checked.
            if (texts.size() != 4u) {
                ADD_FAILURE() << "a row of " << texts.size() << " texts, not 4";
                continue;
            }
            const auto& name = texts[0];
            names.insert(name.Text);
            for (std::size_t i = 1; i < texts.size(); ++i) {
                EXPECT_LE(texts[i].Right, rowRight - EdgeGap) << texts[i].Text;
                // A column text that begins left of the name is let through: there the name is
                // drawn whole beneath it, and no gap can be asked for.
                if (!texts[i].Text.empty() && texts[i].Left > name.Left) {
                    EXPECT_LE(name.Right + ColumnGap, texts[i].Left)
                        << '"' << name.Text << "\" runs into \"" << texts[i].Text << '"';
                }
            }
            EXPECT_EQ(times.count(texts[3].Text), 1u) << "a time cut through: " << texts[3].Text;
            if (c.columnsAtTheRule) {
                // The row begins at 0 and has no picture, so the size ends at the two widths' sum.
                // Each further column adds the default offset of 5 and its own width.
                EXPECT_EQ(texts[1].Right, list.NameWidth() + list.SizeWidth()) << name.Text;
                EXPECT_EQ(texts[3].Right, texts[1].Right + 5 + list.DateWidth() + 5 + list.TimeWidth()) << name.Text;
            }
        }
        // Compares only the rows in view. The number of rows is the number of different tops, so a
        // name drawn twice makes the set smaller.
        EXPECT_EQ(names.size(), byRow.size()) << "two rows read alike";
        for (const char* whole : c.whole)
            EXPECT_EQ(names.count(whole), 1u) << whole << " is cut";
        std::printf("%s: name %d, size %d, date %d, time %d; first row's columns end at %d, %d, %d of %d\n", c.name,
                    list.NameWidth(), list.SizeWidth(), list.DateWidth(), list.TimeWidth(),
                    byRow.begin()->second[1].Right, byRow.begin()->second[2].Right, byRow.begin()->second[3].Right,
                    rowRight);
        for (const auto& [y, texts] : byRow)
            std::printf("  %s\n", texts[0].Text.c_str());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
        // The case's folder is gone with the end of `check`, and the list had made it current, so
        // the next case starts from the original directory.
        ChangeDirectory(FStart);
    }
}
