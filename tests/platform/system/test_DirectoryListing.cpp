/*
 * Creates real files, directories, links, a pipe and a socket in a temporary folder and checks
 * what listing, lookup and changing directory make of them. The fixture builds the folder anew for
 * each of its tests, and the helpers work with raw bytes and system calls because one name is not
 * valid UTF-8. File times go in through SetMTime and come back as a stamp in 2-second steps and as
 * a true date-time. The plain tests at the end need no such folder, apart from the one on private
 * names, which makes its own.
 */
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/system/DirectoryListing.h"
#include "platform/system/Exception.h"
#include "support/BrokenDownTime.h"

namespace {

// The folder's path is encoded to bytes, while the name is passed on as it stands, so it need not
// be valid text.
QByteArray Path(const QTemporaryDir& dir, const QByteArray& name)
{
    return JoinPath(QFile::encodeName(dir.path()), name);
}

void MakeFile(const QByteArray& path, const QByteArray& content = QByteArray())
{
    // An existing file is emptied first, which lets a test give one of the fixture's files new
    // content. A failed assertion leaves this helper but not the test that called it.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Seconds since the epoch of a local time.
std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // Not const, because mktime may normalise the fields it is given.
    tm local = BrokenDownTime(year, month, day, hour, minute, second);
    return std::int64_t(mktime(&local));
}

void SetMTime(const QByteArray& path, std::int64_t seconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::vector<std::string> Texts(const std::vector<TListedEntry>& entries)
{
    std::vector<std::string> texts;
    // The brackets put the kind of entry into the text, so one comparison of strings covers names,
    // kinds and order.
    for (const TListedEntry& entry : entries)
        texts.push_back(entry.Directory ? "[" + entry.Name.toStdString() + "]" : entry.Name.toStdString());
    return texts;
}

// A folder with every kind of entry that a listing has to tell apart.
class DirectoryListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        for (const char* name : {"b.txt", "A.txt", "a.txt", "c", ".hidden", "UPPER.EXE", "\xff\xfe.bin"})
            MakeFile(Path(FDir, name));
        MakeFile(Path(FDir, "readonly"));
        // The mode is set after the file has been created and written, and chmod is not subject to
        // the umask.
        ASSERT_EQ(chmod(Path(FDir, "readonly").constData(), 0444), 0);
        ASSERT_EQ(mkdir(Path(FDir, "sub").constData(), 0755), 0);
        ASSERT_EQ(mkdir(Path(FDir, ".hiddendir").constData(), 0755), 0);
        // Link targets are relative to the folder that holds the link. The three links, the pipe
        // and the socket appear in no expected list below: neither a link to a file nor one to a
        // directory is listed as what it points to.
        ASSERT_EQ(symlink("b.txt", Path(FDir, "link").constData()), 0);
        ASSERT_EQ(symlink("sub", Path(FDir, "dirlink").constData()), 0);
        ASSERT_EQ(symlink("nowhere", Path(FDir, "dangling").constData()), 0);
        ASSERT_EQ(mkfifo(Path(FDir, "fifo").constData(), 0644), 0);
        MakeSocket(Path(FDir, "socket"));
    }

    void MakeSocket(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that the terminating zero fits as well.
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.constData());
        // Kept in the member at once, so TearDown closes it even if a later step fails.
        FSocket = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(FSocket, 0);
        // Binding is what creates the entry in the folder.
        ASSERT_EQ(bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }

    void TearDown() override
    {
        // Still -1 if SetUp stopped before the socket was opened.
        if (FSocket >= 0)
            ::close(FSocket);
        // QTemporaryDir removes by decoded names and cannot reach this one.
        unlink(Path(FDir, "\xff\xfe.bin").constData());
    }

    QTemporaryDir FDir;
    int FSocket = -1;
};

} // namespace

TEST_F(DirectoryListingTest, KindsMasksAndOrder)
{
    using Texts_ = std::vector<std::string>;
    // The expected order is that of the bracketed text with case ignored: "." comes before "[",
    // and "[" before the small letters, so ".hidden" precedes "[.hiddendir]" and "[sub]" precedes
    // "A.txt". Names equal but for case put the capital first, and the bytes that are not UTF-8
    // come last.
    const Texts_ files = {"A.txt", "a.txt", "b.txt", "c", "readonly", "UPPER.EXE", "\xff\xfe.bin"};
    const struct {
        const char* name;
        // ftNormal includes the read-only file, while ftReadOnly alone gives nothing else. Dot
        // names need ftHidden, and a dot directory needs ftDirectory with it: either flag alone
        // leaves ".hiddendir" out.
        TFileType fileType;
        // "*.*" also matches names without a dot, such as "c". Patterns are separated by
        // semicolons, and the blank after one does not count; "A.txt" fits both "*.txt" and "*.t*"
        // but is listed once.
        const char* mask;
        Texts_ expected;
    } cases[] = {
        {"ordinary files only", ftNormal, "*.*", files},
        {"* as every name", ftNormal, "*", files},
        {"with dot files",
         ftNormal | ftHidden,
         "*.*",
         {".hidden", "A.txt", "a.txt", "b.txt", "c", "readonly", "UPPER.EXE", "\xff\xfe.bin"}},
        {"with directories",
         ftNormal | ftDirectory,
         "*.*",
         {"[sub]", "A.txt", "a.txt", "b.txt", "c", "readonly", "UPPER.EXE", "\xff\xfe.bin"}},
        {"with dot directories",
         ftNormal | ftDirectory | ftHidden,
         "*.*",
         {".hidden", "[.hiddendir]", "[sub]", "A.txt", "a.txt", "b.txt", "c", "readonly", "UPPER.EXE", "\xff\xfe.bin"}},
        {"directories alone", ftDirectory, "*.*", {"[sub]"}},
        {"read-only files alone", ftReadOnly, "*.*", {"readonly"}},
        {"dot files alone", ftHidden, "*.*", {".hidden"}},
        {"archive: every file", ftArchive, "*.*", files},
        {"one pattern, any case", ftNormal, "*.TXT", {"A.txt", "a.txt", "b.txt"}},
        {"several patterns, each name once", ftNormal, "*.txt; *.t*;c", {"A.txt", "a.txt", "b.txt", "c"}},
        {"masks apply to directories too", ftNormal | ftDirectory, "s*", {"[sub]"}},
        {"an empty mask", ftNormal, "", {}},
    };
    for (const auto& c : cases) {
        const auto entries =
            ListDirectory(QFile::encodeName(FDir.path()), c.fileType, TFileMask(QString::fromUtf8(c.mask)));
        EXPECT_EQ(Texts(entries), c.expected) << c.name;
    }
}

TEST_F(DirectoryListingTest, AMissingDirectoryFails)
{
    try {
        ListDirectory(Path(FDir, "gone"), ftNormal, TFileMask(QStringLiteral("*.*")));
        FAIL() << "no failure";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "File not found");
    }
}

TEST_F(DirectoryListingTest, LookupGivesSizeAndLocalTime)
{
    const QByteArray file = Path(FDir, "b.txt");
    MakeFile(file, QByteArray(1234, 'b'));
    // Set after the content is written, since writing would move the modification time to now.
    SetMTime(file, LocalSeconds(1997, 1, 5, 14, 7, 9));
    TFileDetails details;
    ASSERT_TRUE(LookupFile(file, details));
    EXPECT_EQ(details.Size, 1234);
    ASSERT_TRUE(details.StampValid);
    TDateTime when = 0;
    ASSERT_TRUE(TryFileDateToDateTime(details.Stamp, when));
    TDateTime expected = 0;
    TDateTime time = 0;
    // A TDateTime counts days, with the time of day as the fraction, so the two parts are simply
    // added. The file's 14:07:09 is expected as 14:07:08 in the stamp.
    TryEncodeDate(1997, 1, 5, expected);
    TryEncodeTime(14, 7, 8, 0, time);
    EXPECT_EQ(when, expected + time) << "the stamp keeps 2-second steps";
    TryEncodeTime(14, 7, 9, 0, time);
    ASSERT_TRUE(details.Modified);
    EXPECT_EQ(*details.Modified, expected + time) << "the true time keeps its own second";

    // Sizes beyond 32 bits, on a sparse file that takes no room.
    const QByteArray large = Path(FDir, "large");
    MakeFile(large);
    // Extends the empty file to 5,368,709,120 bytes without writing them. Cut to 32 bits, the size
    // would come back as 1,073,741,824.
    ASSERT_EQ(truncate(large.constData(), 5LL << 30), 0);
    ASSERT_TRUE(LookupFile(large, details));
    EXPECT_EQ(details.Size, 5LL << 30);

    TFileDetails untouched;
    // A marker value: a lookup that fails must leave the caller's details as they were.
    untouched.Size = 77;
    EXPECT_FALSE(LookupFile(Path(FDir, "gone"), untouched));
    EXPECT_EQ(untouched.Size, 77);
}

TEST_F(DirectoryListingTest, TimesBeyondTheStampKeepTheirTrueDate)
{
    const struct {
        const char* name;
        // The stamp's years run from 1980 to 2107. The seconds are odd, so a time that had passed
        // through the stamp would show 30 or 58 instead of 31 or 59.
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"before 1980", 1975, 6, 1, 10, 20, 31},
        {"after 2107", 2150, 12, 31, 23, 59, 59},
    };
    const QByteArray file = Path(FDir, "c");
    // A failed ASSERT returns from the lambda alone, so the remaining rows still run.
    const auto checkRow = [&](const auto& c) {
        SetMTime(file, LocalSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second));
        TFileDetails details;
        ASSERT_TRUE(LookupFile(file, details)) << c.name;
        EXPECT_FALSE(details.StampValid) << c.name;
        ASSERT_TRUE(details.Modified) << c.name;
        const TDateParts date = DecodeDate(*details.Modified);
        const TTimeParts time = DecodeTime(*details.Modified);
        EXPECT_EQ(date.Year, c.year) << c.name;
        EXPECT_EQ(date.Month, c.month) << c.name;
        EXPECT_EQ(date.Day, c.day) << c.name;
        EXPECT_EQ(time.Hour, c.hour) << c.name;
        EXPECT_EQ(time.Minute, c.minute) << c.name;
        EXPECT_EQ(time.Second, c.second) << c.name << ": no 2-second step outside the stamp";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

// The tests run with TZ=UTC; these times are seconds since the epoch.
TEST(SetModificationTime, TimesNoDateTimeHoldsGiveNone)
{
    const struct {
        const char* name;
        // The rows sit in pairs on both sides of a limit. A tm holds its year in an int: the
        // largest such year still converts but is far beyond 9999, and one second later there is
        // no tm to be had at all. Both must end without a date-time.
        std::int64_t seconds;
        int year; // 0: no date-time
    } cases[] = {
        {"1 January of the year 1", -62135596800, 1},
        {"the last second of 9999", 253402300799, 9999},
        {"the year 10000", 253402300800, 0},
        {"the year 0", -62135596801, 0},
        {"the largest year of the broken-down time", 67768036191676799, 0},
        {"beyond the broken-down time", 67768036191676800, 0},
        {"the most negative time", INT64_MIN, 0},
    };
    const auto checkRow = [&](const auto& c) {
        TFileDetails details;
        // Filled with stale values first, so the checks show that they are replaced or cleared and
        // not just left at their defaults.
        details.Modified = 1.0;
        details.StampValid = true;
        SetModificationTime(c.seconds, details);
        // Holds for all the rows, as even the years 1 and 9999 lie outside the stamp's range.
        EXPECT_FALSE(details.StampValid) << c.name;
        if (c.year == 0) {
            EXPECT_FALSE(details.Modified) << c.name;
            return;
        }
        ASSERT_TRUE(details.Modified) << c.name;
        EXPECT_EQ(DecodeDate(*details.Modified).Year, c.year) << c.name;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkRow(c);
    }
}

TEST_F(DirectoryListingTest, ChangingDirectory)
{
    // The current directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const QByteArray before = CurrentDirectory();
    const struct {
        const char* name;
        QByteArray path;
        const char* message;
    } failures[] = {
        {"a missing directory", Path(FDir, "gone"), "File not found"},
        {"a file", Path(FDir, "c"), "Invalid filename"},
    };
    for (const auto& c : failures) {
        try {
            ChangeDirectory(c.path);
            // Does not leave the test, unlike FAIL, so the other row is still tried.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Message().toStdString(), c.message) << c.name;
        }
        // A failed change must leave the process where it was.
        EXPECT_EQ(CurrentDirectory(), before) << c.name;
    }
    ChangeDirectory(Path(FDir, "sub"));
    EXPECT_EQ(CurrentDirectory(), Path(FDir, "sub"));
    ChangeDirectory(before);
}

TEST(JoinPath, OneSeparator)
{
    EXPECT_EQ(JoinPath("/", "a"), "/a");
    EXPECT_EQ(JoinPath("/home/user", "a"), "/home/user/a");
    EXPECT_EQ(JoinPath("/home/user/", "a"), "/home/user/a");
}

TEST(ResolvePath, AbsoluteAsItIsRelativeFromTheDirectory)
{
    EXPECT_EQ(ResolvePath("/home/user", "/tmp"), "/tmp");
    EXPECT_EQ(ResolvePath("/home/user", "sub"), "/home/user/sub");
    // The parts are joined as text; ".." is not worked out.
    EXPECT_EQ(ResolvePath("/", ".."), "/..");
}

// A file the Delete command left under its private name (a failure, a crash)
// holds nothing but "X" and would stay unseen among the hidden names: it is
// listed even while they are not, and only such a file.
TEST(DirectoryListingPrivateNames, ListedWhileHiddenNamesAreNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.path());
    // The listed form is the prefix and exactly 16 hexadecimal digits in small letters. The near
    // misses end in "g", have 15 digits or use capitals, and so stay hidden like ".other".
    for (const char* name : {".vivivodod-0123456789abcdef", ".vivivodod-0123456789abcdeg", ".vivivodod-0123456789abcde",
                             ".vivivodod-0123456789ABCDEF", ".other", "plain"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The name has the right form but belongs to a directory. As directories are asked for below,
    // its absence shows that the exception is for files.
    ASSERT_EQ(mkdir((path + "/.vivivodod-fedcba9876543210").constData(), 0755), 0);

    const auto entries = ListDirectory(path, ftNormal | ftDirectory, TFileMask(QStringLiteral("*.*")));

    EXPECT_EQ(Texts(entries), (std::vector<std::string>{".vivivodod-0123456789abcdef", "plain"}));
}
