// The Delete command against recording substitutes: every window and file
// operation is written to one transcript, which the tests compare with the
// expected one.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/magic.h>

#include "app/DeleteCommand.h"
#include "app/WindowOperations.h"
#include "app/WipeAccount.h"
#include "app/WipeStop.h"
#include "platform/system/Exception.h"
#include "platform/system/ExceptionBoundary.h"
#include "platform/system/FileServices.h"
#include "platform/system/SystemErrors.h"
#include "support/FakeFileProbe.h"

namespace {

using Transcript = std::vector<std::string>;
using ::testing::ElementsAreArray;

// Writes at least two digits, so the archive bit reads 0x20 in the transcript. The longest result,
// 0xffff, takes seven bytes with its terminator and fits the buffer.
std::string Hex(std::uint16_t word)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", word);
    return text;
}

// Selected by default, so a test marks only the entries that must be passed over, as in {"b.txt",
// false}.
struct Entry {
    std::string name;
    bool selected = true;
};

// Stands in for the window. It writes to the same transcript as RecordingFiles, which is what lets
// a test check the order between window calls and file operations.
class RecordingWindow : public TWindowOperations {
public:
    RecordingWindow(Transcript& log, std::vector<Entry> entries) : FLog(log), FEntries(std::move(entries)) {}

    int EntryCount() override
    {
        Record("count");
        return int(FEntries.size());
    }
    bool EntrySelected(int index) override
    {
        Record("selected " + std::to_string(index));
        return FEntries[index].selected;
    }
    // The line is recorded before the exception, so the transcript shows the attempt that failed.
    QByteArray EntryName(int index) override
    {
        Record("name " + std::to_string(index));
        if (index == FailingNameIndex)
            throw EListError(QStringLiteral("List index out of bounds"));
        return QByteArray::fromStdString(FEntries[index].name);
    }
    void SetGaugePosition(int position) override { Record("gauge " + std::to_string(position)); }
    void UpdateGauge() override { Record("update"); }
    void SetScreenCursorBusy(bool busy) override { Record(busy ? "cursor busy" : "cursor normal"); }
    void SetMainWindowEnabled(bool enabled) override { Record(enabled ? "enabled" : "disabled"); }
    void RereadFileList() override
    {
        // Recorded before a possible failure, so a run still ends in kFinalSteps when the re-read
        // raises.
        Record("reread");
        if (RereadFailure != 0)
            throw EInOutError(RereadFailure);
    }
    // The question's full text goes into the transcript, so both its wording and its place among
    // the other steps are compared.
    bool AskDeleteAnyway(const QString& question) override
    {
        Record("ask " + question.toStdString());
        return DeleteAnyway;
    }

    bool DeleteAnyway = true; // the answer to the question

    bool Quiet = false; // records only the gauge, for runs too long to keep a transcript of
    // The index whose name raises EListError; -1 matches no entry.
    int FailingNameIndex = -1;
    int RereadFailure = 0; // the code the re-read raises; 0: none

private:
    void Record(std::string line)
    {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with "gauge".
        if (!Quiet || line.rfind("gauge", 0) == 0)
            FLog.push_back(std::move(line));
    }

    Transcript& FLog;
    std::vector<Entry> FEntries;
};

// A file has attributes and a size but no contents; what is written is inspected in Write and then
// dropped. Empty attributes stand for a file whose attributes cannot be read.
struct FakeFile {
    std::optional<std::uint16_t> attributes = faArchive;
    std::int64_t size = 0;
};

// Stands in for the file system. An operation records its line first and only then fails or takes
// effect, so a failed attempt is visible in the transcript. Names need no entry in Files to be
// opened, which lets tests that care only about counts leave the map empty.
class RecordingFiles : public TFileServices {
public:
    explicit RecordingFiles(Transcript& log) : FLog(log) {}

    std::optional<std::uint16_t> ReadAttributes(const QByteArray& name) override
    {
        Record("readattr " + name.toStdString());
        const auto found = Files.find(name.toStdString());
        // A name without an entry and an entry with empty attributes give the same answer:
        // unreadable.
        return found == Files.end() ? std::nullopt : found->second.attributes;
    }
    bool WriteAttributes(const QByteArray& name, std::uint16_t attributes) override
    {
        Record("writeattr " + name.toStdString() + " " + Hex(attributes));
        // A failed write leaves the stored attributes as they were and is reported by the result,
        // not by an exception.
        if (AttributeWritesFail)
            return false;
        Files[name.toStdString()].attributes = attributes;
        return true;
    }
    TFileHandle OpenForUpdate(const QByteArray& name) override
    {
        Record("open " + name.toStdString());
        // Comes before the handle is handed out, so a failed open leaves nothing to close and
        // AllClosed stays true.
        FailIfAsked("open", name.toStdString());
        FHandles[FNextHandle] = name.toStdString();
        // Numbers only rise and are not reused, so an operation on a closed handle finds no name
        // and at() throws.
        return FNextHandle++;
    }
    // Unless the test has put other facts in Reopened, this hands back the ones the caller passed
    // in, so the opened file counts as the one checked.
    TFileFacts FactsOf(TFileHandle file, const TFileFacts& checked) override
    {
        Record("check " + FHandles.at(file));
        const auto found = Reopened.find(FHandles.at(file));
        return found == Reopened.end() ? checked : found->second;
    }
    std::int64_t FileSize(TFileHandle file) override
    {
        Record("size " + FHandles.at(file));
        FailIfAsked("size", FHandles.at(file));
        // Creates a missing entry with size 0, so an unlisted file is treated as empty.
        return Files[FHandles.at(file)].size;
    }
    std::int64_t Write(TFileHandle file, const char* data, int count) override
    {
        // The counters come before the Quiet return, because the test of the very large file has
        // nothing else to go by.
        ++WriteCalls;
        BytesWritten += count;
        LastCount = count;
        // A quiet run skips the look at the data, the transcript line and any failure or stop
        // planned for a write.
        if (Quiet)
            return count;
        // Once false it stays false, so one check at the end of a test covers its earlier writes.
        // A write of 0 bytes counts as correct.
        OnlyX = OnlyX && std::all_of(data, data + count, [](char c) { return c == 'X'; });
        Record("write " + FHandles.at(file) + " " + std::to_string(count));
        FailIfAsked("write", FHandles.at(file));
        return count;
    }
    void Close(TFileHandle file) override
    {
        // A copy, since the next line erases the map's own string while the name is still needed.
        const std::string name = FHandles.at(file);
        FHandles.erase(file);
        // Set to the handle only after FailIfAsked has returned. A close that raises therefore
        // leaves -1 here, and a deletion after it would fail the check in Delete. The handle
        // itself is gone in either case.
        FClosed = -1;
        Record("close " + name);
        FailIfAsked("close", name);
        FClosed = file;
    }
    void Delete(TFileHandle file, const QByteArray& name) override
    {
        Record("delete " + name.toStdString());
        EXPECT_EQ(file, FClosed) << "only the file closed last, without a failure, may be deleted";
        // One close allows one deletion; a second Delete with the same handle would fail the check
        // above.
        FClosed = -1;
        // Raised before the entry is erased, so a file whose deletion fails is still in Files.
        FailIfAsked("delete", name.toStdString());
        Files.erase(name.toStdString());
    }

    std::map<std::string, FakeFile> Files;
    // What the wipe's open finds, by name, where it is not the file checked.
    std::map<std::string, TFileFacts> Reopened;
    // (operation, file name) -> the DOS-style code it raises.
    std::map<std::pair<std::string, std::string>, int> Failures;
    bool AttributeWritesFail = false;
    // Asked for at the (operation, file name) given, as the user would during it.
    TStopRequest* Stop = nullptr;
    // Looked at in FailIfAsked, so open, size, write, close and delete work here; "readattr" has
    // no effect.
    std::pair<std::string, std::string> StopAt;
    bool Quiet = false;
    std::int64_t WriteCalls = 0;
    std::int64_t BytesWritten = 0;
    // -1 until the first write, which tells no write at all from a write of 0 bytes.
    int LastCount = -1;
    bool OnlyX = true;

    bool AllClosed() const { return FHandles.empty(); }

private:
    void Record(std::string line) { FLog.push_back(std::move(line)); }
    // A stop is only noted and the operation goes on to succeed; the command has to notice it by
    // itself. With StopAt {"write", "b"} the first block of b is still written, hence 100 of 150
    // bytes in the account. A planned failure is raised afterwards, and again on later calls,
    // since it is not removed from the map.
    void FailIfAsked(const std::string& operation, const std::string& name)
    {
        if (Stop && StopAt == std::pair{operation, name})
            Stop->Request(TStopReason::Escape);
        const auto found = Failures.find({operation, name});
        if (found != Failures.end())
            throw EInOutError(found->second);
    }

    Transcript& FLog;
    std::map<TFileHandle, std::string> FHandles;
    TFileHandle FNextHandle = 3;
    TFileHandle FClosed = -1;
};

// Joins the command to its substitutes. The transcript, the files and the probe live as long as
// the test, while SetUpEntries makes a new window and command; a test that loops over cases must
// therefore clear or refill what the last case left behind.
class DeleteCommandTest : public ::testing::Test {
protected:
    void SetUpEntries(std::vector<Entry> entries)
    {
        FWindow = std::make_unique<RecordingWindow>(FLog, std::move(entries));
        // The command is built on the window object, so the window has to exist first.
        FCommand = std::make_unique<TDeleteCommand>(*FWindow, FFiles, FProbe);
    }

    // The lines of the transcript that start with prefix.
    Transcript Lines(const std::string& prefix) const
    {
        Transcript lines;
        for (const std::string& line : FLog)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Members are destroyed in reverse order, so the command goes before the window, probe and
    // files it was built on, and the transcript goes last.
    Transcript FLog;
    RecordingFiles FFiles{FLog};
    FakeFileProbe FProbe; // no file on a volume that keeps old blocks, unless a test puts one there
    std::unique_ptr<RecordingWindow> FWindow;
    std::unique_ptr<TDeleteCommand> FCommand;
};

// The end of a run, whether it completed, failed or was stopped; only Cancel at the question skips
// it. Tests that compare FLog.end() - 4 rely on there being four lines here.
const Transcript kFinalSteps = {"gauge 0", "cursor normal", "enabled", "reread"};

// A regular file on tmpfs with the given inode number, one name and nothing to ask about.
TFileFacts Inode(std::uint64_t inode, std::uint64_t links = 1)
{
    TFileFacts facts;
    facts.Regular = true;
    facts.Inode = inode;
    facts.Links = links;
    facts.FileSystemType = TMPFS_MAGIC;
    return facts;
}

// Takes the first list by value and extends that copy, so shared lists such as kFinalSteps stay
// unchanged.
Transcript Join(Transcript first, const Transcript& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The states of the account's records, one word each, in list order.
std::string States(const TWipeAccount& account)
{
    std::string states;
    for (const TFileRecord& record : account.Records()) {
        // Indexed by the number of the state, so the words must stay in the order in which
        // TFileState declares its values.
        static const char* const kNames[] = {"not-reached", "normalised", "partly", "not-deleted", "wiped", "failed"};
        states += (states.empty() ? "" : " ") + std::string(kNames[int(record.State)]);
        // Only these two states print their byte counts, as in "partly(100/150)"; the others print
        // the bare word.
        if (record.State == TFileState::PartlyOverwritten || record.State == TFileState::NotDeleted)
            states += "(" + std::to_string(record.Written) + "/" + std::to_string(record.Size) + ")";
    }
    return states;
}

TEST_F(DeleteCommandTest, RunsEveryStepInOrder)
{
    // The middle entry is not selected: it is asked about in both passes over the list, but its
    // name is not read and its file not touched.
    SetUpEntries({{"a.txt"}, {"b.txt", false}, {"c.txt"}});
    // Both bits have to go, so a writeattr to 0x20 is expected before the open. The 150 bytes give
    // one write of 100 and one of 50, and one finished file of two gives gauge 50.
    FFiles.Files["a.txt"] = {faReadOnly | faHidden, 150};
    FFiles.Files["b.txt"] = {faReadOnly, 10};
    // Already has exactly the archive bit, so no writeattr is expected. An empty file still gets
    // one write, of 0 bytes, before it is closed and deleted.
    FFiles.Files["c.txt"] = {faArchive, 0};

    FCommand->deletebuttonClick();

    // The names are read first and checked; then each file is normalised
    // just before it is opened, and checked again on the descriptor of its wipe.
    const Transcript expected = Join(
        {
            "count",
            "selected 0",
            "name 0",
            "selected 1",
            "selected 2",
            "name 2",
            "cursor busy",
            "disabled",
            "count",
            "selected 0",
            "name 0",
            "readattr a.txt",
            "writeattr a.txt 0x20",
            "open a.txt",
            "check a.txt",
            "size a.txt",
            "write a.txt 100",
            "write a.txt 50",
            "close a.txt",
            "gauge 50",
            "update",
            "name 0",
            "delete a.txt",
            "selected 1",
            "selected 2",
            "name 2",
            "readattr c.txt",
            "open c.txt",
            "check c.txt",
            "size c.txt",
            "write c.txt 0",
            "close c.txt",
            "gauge 100",
            "update",
            "name 2",
            "delete c.txt",
        },
        kFinalSteps);
    // Compares the transcript as a whole, so an extra call fails the test just as a missing or
    // misplaced one does.
    EXPECT_THAT(FLog, ElementsAreArray(expected));
    EXPECT_EQ(FCommand->total, 2);
    EXPECT_EQ(FCommand->done, 2);
    EXPECT_EQ(FFiles.Files.count("b.txt"), 1u);
}

TEST_F(DeleteCommandTest, WritesOnePassOfHundredByteBlocks)
{
    // Sizes on both sides of the 100-byte limit. An exact multiple has no empty write at its end:
    // 200 gives two writes, not three. Only size 0 gives a write of 0 bytes.
    const struct {
        std::int64_t size;
        Transcript writes;
    } cases[] = {
        {0, {"write f 0"}},
        {1, {"write f 1"}},
        {99, {"write f 99"}},
        {100, {"write f 100"}},
        {101, {"write f 100", "write f 1"}},
        {200, {"write f 100", "write f 100"}},
        {250, {"write f 100", "write f 100", "write f 50"}},
    };
    for (const auto& c : cases) {
        FLog.clear();
        SetUpEntries({{"f"}});
        FFiles.Files["f"] = {faArchive, c.size};
        FCommand->deletebuttonClick();
        EXPECT_THAT(Lines("write"), ElementsAreArray(c.writes)) << "size " << c.size;
    }
    // Covers all the sizes above, because OnlyX does not return to true.
    EXPECT_TRUE(FFiles.OnlyX);
}

TEST_F(DeleteCommandTest, OverwritesFilesOfMoreThanFourGibibytesWhole)
{
    // 2^32 is 4,294,967,296, so this is 54 bytes more. A size cut to 32 bits would come out as 54
    // and give a single write.
    const std::int64_t size = 4'294'967'350; // above 2^32, and not a whole number of blocks
    SetUpEntries({{"big"}});
    FFiles.Files["big"] = {faArchive, size};
    FFiles.Quiet = true;

    FCommand->deletebuttonClick();

    EXPECT_EQ(FFiles.BytesWritten, size);
    // The block count rounded up: 42,949,673 whole blocks cover 4,294,967,300 bytes, and one more
    // write takes the remaining 50.
    EXPECT_EQ(FFiles.WriteCalls, (size + 99) / 100);
    EXPECT_EQ(FFiles.LastCount, 50);
    EXPECT_EQ(Lines("delete"), Transcript{"delete big"});
}

TEST_F(DeleteCommandTest, GaugeShowsFinishedShareAfterEachFile)
{
    // The share is rounded down: two files of three give 66, and six of seven give 85 rather than
    // 86. The closing "gauge 0" comes from the final steps.
    const struct {
        int files;
        Transcript gauge;
    } cases[] = {
        {1, {"gauge 100", "gauge 0"}},
        {3, {"gauge 33", "gauge 66", "gauge 100", "gauge 0"}},
        {7, {"gauge 14", "gauge 28", "gauge 42", "gauge 57", "gauge 71", "gauge 85", "gauge 100", "gauge 0"}},
    };
    for (const auto& c : cases) {
        FLog.clear();
        std::vector<Entry> entries;
        for (int i = 0; i < c.files; ++i)
            entries.push_back({"f" + std::to_string(i)});
        // None of these files has an entry in FFiles.Files. They open all the same and count as
        // empty, which is enough to move the gauge.
        SetUpEntries(entries);
        FCommand->deletebuttonClick();
        EXPECT_THAT(Lines("gauge"), ElementsAreArray(c.gauge)) << c.files << " files";
    }
}

TEST_F(DeleteCommandTest, CountsMoreEntriesThanSixteenBitsHold)
{
    // Beyond 32767, the largest signed 16-bit number, so a counter of that width would not reach
    // it.
    const int files = 40000;
    // One name serves for all entries: the substitute opens "f" again after each deletion.
    SetUpEntries(std::vector<Entry>(files, Entry{"f"}));
    FWindow->Quiet = true;
    // Silences the writes only; the other file operations are still recorded, so the gauge lines
    // have to be picked out below.
    FFiles.Quiet = true;

    FCommand->deletebuttonClick();

    EXPECT_EQ(FCommand->total, files);
    EXPECT_EQ(FCommand->done, files);
    const Transcript gauge = Lines("gauge");
    // One line for each file and one for the reset at the end. An ASSERT, because the indexes
    // below would be out of range in a shorter list.
    ASSERT_EQ(gauge.size(), std::size_t(files) + 1);
    // Index 399 is the line after the 400th file, and 400 of 40000 is the first full percent.
    EXPECT_EQ(gauge[399], "gauge 1");
    EXPECT_EQ(gauge[19999], "gauge 50");
    EXPECT_EQ(gauge[files - 1], "gauge 100");
    EXPECT_EQ(gauge[files], "gauge 0");
    // Leaves out the last line, whose reset to 0 would break the order. The numbers are compared
    // after the six characters of "gauge ", since as text "gauge 100" would come before "gauge 2".
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end() - 1, [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(6)) < std::stoi(b.substr(6));
    }));
}

TEST_F(DeleteCommandTest, NothingSelectedStillRestoresAndRereads)
{
    // With a total of 0 no share is shown: the only gauge line expected is the reset, and neither
    // a question nor a file operation appears.
    SetUpEntries({{"a", false}, {"b", false}});

    FCommand->deletebuttonClick();

    const Transcript expected =
        Join({"count", "selected 0", "selected 1", "cursor busy", "disabled", "count", "selected 0", "selected 1"},
             kFinalSteps);
    EXPECT_THAT(FLog, ElementsAreArray(expected));
    EXPECT_EQ(FCommand->total, 0);
    EXPECT_EQ(FCommand->done, 0);
}

TEST_F(DeleteCommandTest, NormalisesAttributesOnlyWhenTheWordChanges)
{
    // Read-only, hidden and system are cleared, archive is set and other bits are kept; a write
    // follows only if the result differs. 0x27 becomes 0x20. Volume, directory and read-only make
    // 0x19, which loses 0x01 and gains 0x20, giving 0x38.
    const struct {
        const char* name;
        std::optional<std::uint16_t> old;
        bool writeFails;
        Transcript attributeCalls;
    } cases[] = {
        {"plain archived file", faArchive, false, {"readattr f"}},
        {"no bits at all", 0, false, {"readattr f", "writeattr f 0x20"}},
        {"read-only", faReadOnly, false, {"readattr f", "writeattr f 0x20"}},
        {"read-only hidden system archived", 0x27, false, {"readattr f", "writeattr f 0x20"}},
        {"other bits kept", faVolumeID | faDirectory | faReadOnly, false, {"readattr f", "writeattr f 0x38"}},
        {"attributes unreadable", std::nullopt, false, {"readattr f"}},
        {"attribute write fails silently", faReadOnly, true, {"readattr f", "writeattr f 0x20"}},
    };
    for (const auto& c : cases) {
        FLog.clear();
        // The list can be empty because changeattrib is called directly; the call is still needed
        // to create the command.
        SetUpEntries({});
        FFiles.Files["f"] = {c.old, 0};
        FFiles.AttributeWritesFail = c.writeFails;
        // Neither unreadable attributes nor a refused write may raise, so they do not end a wipe
        // by themselves.
        EXPECT_NO_THROW(FCommand->changeattrib("f")) << c.name;
        EXPECT_THAT(FLog, ElementsAreArray(c.attributeCalls)) << c.name;
    }
}

// Three selected files, the second fails: the first is wiped and deleted, the
// second is closed but kept, the third is not touched at all, and the window
// is restored before the failure goes on. The account says which of them is which.
TEST_F(DeleteCommandTest, FailureEndsCommandAfterFinalSteps)
{
    const struct {
        const char* name;
        // May name several operations of b. Where the write and the close both fail, the row
        // expects the code of the write, the failure that came first.
        std::map<std::pair<std::string, std::string>, int> failures;
        int code;
        const char* message;
        Transcript fromOpen; // of the failing file, up to the final steps
        // Attempts are recorded before they fail, so a deletion that raises is listed here too.
        Transcript deletes = {"delete a"};
        // A file counts once it has been closed without a failure, before its deletion. A failed
        // close therefore leaves 1, and a failed delete gives 2 with the gauge at 66.
        int done = 1;
        std::map<std::string, TFileFacts> reopened = {};
        // After a failed close b is "partly" even with 150 of 150 bytes written, and its deletion
        // is not tried. "not-deleted" is kept for a file that was closed properly and then could
        // not be removed.
        const char* states = "wiped failed not-reached";
    } cases[] = {
        {"vanished", {{{"open", "b"}, 2}}, 2, "File not found", {"open b"}},
        {"refused", {{{"open", "b"}, 5}}, 5, "File access denied", {"open b"}},
        {"size fails with a code outside the table",
         {{{"size", "b"}, 32}},
         32,
         "I/O error 32",
         {"open b", "check b", "size b", "close b"}},
        {"write fails",
         {{{"write", "b"}, 101}},
         101,
         "Disk full",
         {"open b", "check b", "size b", "write b 100", "close b"}},
        {"write fails and so does the close",
         {{{"write", "b"}, 101}, {{"close", "b"}, 1005}},
         101,
         "Disk full",
         {"open b", "check b", "size b", "write b 100", "close b"}},
        {"close fails",
         {{{"close", "b"}, 1005}},
         1005,
         "I/O error 1005",
         {"open b", "check b", "size b", "write b 100", "write b 50", "close b"},
         {"delete a"},
         1,
         {},
         "wiped partly(150/150) not-reached"},
        {"delete fails: counted, but the command ends",
         {{{"delete", "b"}, 5}},
         5,
         "File access denied",
         {"open b", "check b", "size b", "write b 100", "write b 50", "close b", "gauge 66", "update", "name 1",
          "delete b"},
         {"delete a", "delete b"},
         2,
         {},
         "wiped not-deleted(150/150) not-reached"},
        {"another program changed the file's length under the wipe",
         {{{"close", "b"}, kFileChanged}},
         kFileChanged,
         "File changed while it was overwritten; it was kept",
         {"open b", "check b", "size b", "write b 100", "write b 50", "close b"},
         {"delete a"},
         1,
         {},
         "wiped partly(150/150) not-reached"},
        {"the file opened is not the one checked (saved over since)",
         {},
         kFileChangedSinceChecked,
         "File changed after it was checked; nothing was written to it",
         {"open b", "check b", "close b"},
         {"delete a"},
         1,
         {{"b", Inode(2)}}},
        {"the name was taken by another file",
         {{{"delete", "b"}, kFileReplaced}},
         kFileReplaced,
         "File replaced by another before it was deleted",
         {"open b", "check b", "size b", "write b 100", "write b 50", "close b", "gauge 66", "update", "name 1",
          "delete b"},
         {"delete a", "delete b"},
         2,
         {},
         "wiped not-deleted(150/150) not-reached"},
    };
    for (const auto& c : cases) {
        FLog.clear();
        SetUpEntries({{"a"}, {"b"}, {"c"}});
        // Only c would need its attributes changed, so any writeattr line in the transcript would
        // mean that a file after the failing one had been touched.
        FFiles.Files = {{"a", {faArchive, 1}}, {"b", {faArchive, 150}}, {"c", {faReadOnly, 1}}};
        FFiles.Failures = c.failures;
        FFiles.Reopened = c.reopened;

        try {
            FCommand->deletebuttonClick();
            // Reached only if the command returns normally. Without it, a failure that was
            // swallowed would go unnoticed by the checks in the handler.
            ADD_FAILURE() << c.name << ": no failure raised";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.ErrorCode(), c.code) << c.name;
            EXPECT_EQ(error.Message().toStdString(), c.message) << c.name;
        }

        const auto open = std::find(FLog.begin(), FLog.end(), "open b");
        EXPECT_NE(open, FLog.end()) << c.name;
        // Compares everything from the open of b to the end, so no step for c can slip in between
        // the failure and the final steps.
        EXPECT_THAT(Transcript(open, FLog.end()), ElementsAreArray(Join(c.fromOpen, kFinalSteps))) << c.name;
        EXPECT_THAT(Lines("delete"), ElementsAreArray(c.deletes)) << c.name;
        EXPECT_TRUE(Lines("writeattr").empty()) << c.name << ": c, not reached, was normalised";
        EXPECT_EQ(FCommand->total, 3) << c.name;
        EXPECT_EQ(FCommand->done, c.done) << c.name;
        // The handle must be given back on every path, also when the size, a write or the second
        // check fails.
        EXPECT_TRUE(FFiles.AllClosed()) << c.name;
        EXPECT_EQ(States(FCommand->Account()), c.states) << c.name;
        // Record 1 is b, the second selected file; the account keeps the same text as the
        // exception carries.
        EXPECT_EQ(FCommand->Account().Records()[1].Reason.toStdString(), c.message) << c.name;
    }
}

TEST_F(DeleteCommandTest, EntryCountsEvenWhenItsNameCannotBeRead)
{
    SetUpEntries({{"a"}, {"b"}, {"c"}});
    FWindow->FailingNameIndex = 1;

    EXPECT_THROW(FCommand->deletebuttonClick(), EListError);

    // Counted before its name is read, so b is included, while c is not, because the failure ended
    // the pass over the list.
    EXPECT_EQ(FCommand->total, 2);
    // The names of the whole selection are read before any file is opened, so even a, whose name
    // was read without trouble, is left alone.
    EXPECT_TRUE(Lines("open").empty());
    EXPECT_THAT(Transcript(FLog.end() - 4, FLog.end()), ElementsAreArray(kFinalSteps));
}

// The re-read of the final steps fails too: the failure that ended the
// command is reported first, and the re-read's after it as its own; after a
// complete wipe only the re-read's is.
TEST_F(DeleteCommandTest, ARereadFailureIsReportedAfterTheFailureThatEndedTheCommand)
{
    // Differs from kAccessDenied, so the code that reaches the caller tells which of the two
    // failures it was.
    constexpr int kRereadCode = kSystemErrorBase + 24;
    const struct {
        const char* name;
        bool wipeFails;
        int rereadCode;
        std::vector<std::string> reportedFirst; // through the exception boundary, during the command
        int goesOn;                             // the code raised to the caller; 0: none
    } cases[] = {
        {"wipe fails, re-read fails", true, kRereadCode, {"File access denied"}, kRereadCode},
        {"wipe fails, re-read succeeds", true, 0, {}, kAccessDenied},
        {"complete wipe, re-read fails", false, kRereadCode, {}, kRereadCode},
        {"complete wipe, re-read succeeds", false, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FLog.clear();
        SetUpEntries({{"a"}, {"b"}});
        // Set on the new window in each round, since SetUpEntries has just replaced the one before
        // it.
        FWindow->RereadFailure = c.rereadCode;
        FFiles.Failures.clear();
        if (c.wipeFails)
            FFiles.Failures[{"open", "a"}] = kAccessDenied;
        std::vector<std::string> reported;
        // The handler refers to the local list, so the previous one is put back before the round
        // ends and the list is destroyed.
        const TBoundaryHandler previous =
            SetBoundaryHandler([&](const std::exception& failure) { reported.push_back(failure.what()); });
        int goesOn = 0;
        try {
            FCommand->deletebuttonClick();
        } catch (const EInOutError& error) {
            goesOn = error.ErrorCode();
        }
        SetBoundaryHandler(previous);
        // With two failures each has its own way out: the wipe's goes through the boundary handler
        // during the command, and the re-read's is raised to the caller. With one failure the
        // handler sees nothing and the caller gets it.
        EXPECT_EQ(reported, c.reportedFirst);
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_THAT(Transcript(FLog.end() - 4, FLog.end()), ElementsAreArray(kFinalSteps));
    }
}

// Where an overwrite would miss the old blocks of some selected files, the
// command asks once it has read the selected names, before it changes or
// opens any file: Cancel ends it there, without even the final steps (the
// window was never busy, and the list keeps its selection); Delete anyway
// normalises and runs the same wipe as where nothing is asked.
TEST_F(DeleteCommandTest, AsksFirstWhereTheOverwriteWouldMissTheOldBlocks)
{
    // Sets up both files afresh, since an earlier round may have deleted them, and returns a copy
    // of the transcript that outlasts the next clear. Only b.txt can be on btrfs, hence "1 of the
    // 2" in the question, and it is read-only so that normalising it would show.
    const auto run = [this](bool onBtrfs, bool deleteAnyway) {
        FLog.clear();
        FProbe.Files.clear();
        SetUpEntries({{"a.txt"}, {"b.txt"}});
        FFiles.Files["a.txt"] = {faArchive, 120};
        FFiles.Files["b.txt"] = {faReadOnly, 30};
        if (onBtrfs) {
            TFileFacts btrfs = Inode(7);
            btrfs.FileSystemType = BTRFS_SUPER_MAGIC;
            FProbe.Files["b.txt"] = btrfs;
        }
        FWindow->DeleteAnyway = deleteAnyway;
        FCommand->deletebuttonClick();
        return FLog;
    };
    // The reference run. It is given the answer Cancel, so if a question were asked by mistake the
    // wipe would not follow and the comparisons below would fail.
    const Transcript unasked = run(false, false);
    ASSERT_TRUE(Lines("ask").empty());
    const Transcript selection = {"count", "selected 0", "name 0", "selected 1", "name 1"};
    ASSERT_THAT(Transcript(unasked.begin(), unasked.begin() + 5), ElementsAreArray(selection));
    EXPECT_EQ(unasked[5], "cursor busy");
    const std::string question =
        "ask 1 of the 2 selected files is on a copy-on-write volume (btrfs). Overwriting it leaves its "
        "old contents on the disk; it can only be deleted.";
    // The expected transcript is the reference run with one line put in at index 5, after the five
    // lines of the selection and before "cursor busy". Being asked may change nothing else.
    Transcript askedThenWiped = unasked;
    askedThenWiped.insert(askedThenWiped.begin() + 5, question);

    // The transcript must end with the question: no cursor change, no file operation and no
    // re-read.
    EXPECT_THAT(run(true, false), ElementsAreArray(Join(selection, {question})));
    EXPECT_EQ(FFiles.Files.count("b.txt"), 1u);
    EXPECT_EQ(FFiles.Files["b.txt"].attributes, faReadOnly) << "Cancel normalised a file";
    EXPECT_THAT(run(true, true), ElementsAreArray(askedThenWiped));
    EXPECT_EQ(FFiles.Files.count("b.txt"), 0u);
}

// What the check before the question cannot see is asked about too: a file
// the system would not look at, and files with other names elsewhere.
TEST_F(DeleteCommandTest, AsksWhereTheCheckCannotTellOrTheFileHasOtherNames)
{
    // A regular file whose closer look failed. The error's text, "Too many open files", is
    // expected inside the question.
    TFileFacts unlooked;
    unlooked.Regular = true;
    unlooked.CheckError = EMFILE;
    const struct {
        const char* name;
        std::map<std::string, TFileFacts> checked;
        std::string question; // empty: none
    } cases[] = {
        {"nothing to ask", {{"a", Inode(1)}, {"b", Inode(2)}}, ""},
        {"the check's own open failed",
         {{"a", Inode(1)}, {"b", unlooked}},
         "1 of the 2 selected files could not be checked (Too many open files), so overwriting it may leave its "
         "old contents on the disk."},
        {"one file with another name",
         {{"a", Inode(1, 2)}, {"b", Inode(2)}},
         "1 of the 2 selected files has other names elsewhere (hard links): it will read \"X\" under every name."},
        {"both with other names, one unchecked",
         {{"a", Inode(1, 3)},
          {"b",
           [&] {
               // The same unchecked file with a second name, so both reasons apply at once. The
               // question then joins two sentences, first the unchecked file and then the hard
               // links, each with its own count.
               TFileFacts linked = unlooked;
               linked.Links = 2;
               return linked;
           }()}},
         "1 of the 2 selected files could not be checked (Too many open files), so overwriting it may leave its "
         "old contents on the disk. Both selected files have other names elsewhere (hard links): they will read "
         "\"X\" under every name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FLog.clear();
        SetUpEntries({{"a"}, {"b"}});
        FProbe.Files = c.checked;
        // With Cancel as the answer, the number of opens shows whether a question was asked: none
        // if it was, both files if it was not.
        FWindow->DeleteAnyway = false;
        FCommand->deletebuttonClick();
        EXPECT_THAT(Lines("ask"),
                    ElementsAreArray(c.question.empty() ? Transcript{} : Transcript{"ask " + c.question}));
        EXPECT_EQ(Lines("open").size(), c.question.empty() ? 2u : 0u);
    }
}

// The file opened for the wipe is checked again on its descriptor: a file
// that is not the one checked, or that has a reason or other names the
// question did not mention, is closed before its first write and reported.
TEST_F(DeleteCommandTest, StopsBeforeTheFirstWriteToAFileThatIsNotAsChecked)
{
    // Keeps inode 2, so it differs from the plain Inode(2) only in its volume; the row then tests
    // a new reason and not a new identity.
    TFileFacts onBtrfs = Inode(2);
    onBtrfs.FileSystemType = BTRFS_SUPER_MAGIC;
    TFileFacts unlooked = Inode(2);
    unlooked.CheckError = EIO;
    const struct {
        const char* name;
        // What the probe finds under the name before the question; default facts mean that no file
        // was found.
        TFileFacts checked;
        // What the opened descriptor shows. The wipe goes on if nothing new has come up, or if the
        // question already covered it: btrfs at both looks passes, and so does btrfs after a check
        // that failed, while btrfs after a clear check stops. Another inode or an added name stops
        // it as well.
        TFileFacts reopened;
        bool stops;
    } cases[] = {
        {"the same file", Inode(2), Inode(2), false},
        {"another file under the name", Inode(2), Inode(3), true},
        {"a file where the check found none", TFileFacts{}, Inode(2), true},
        {"the same file with a reason now", Inode(2), onBtrfs, true},
        {"the same file with the reason asked about", onBtrfs, onBtrfs, false},
        {"the same file with a name more", Inode(2), Inode(2, 2), true},
        {"a file that could not be checked, asked about", unlooked, onBtrfs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FLog.clear();
        SetUpEntries({{"a"}, {"b"}, {"c"}});
        FFiles.Files = {{"a", {faArchive, 1}}, {"b", {faArchive, 150}}, {"c", {faArchive, 1}}};
        // Only b is given facts in both maps; a and c are there to show what happens before and
        // after it.
        FProbe.Files = {{"b", c.checked}};
        FFiles.Reopened = {{"b", c.reopened}};
        int code = 0;
        try {
            FCommand->deletebuttonClick();
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
        }
        EXPECT_EQ(code, c.stops ? kFileChangedSinceChecked : 0);
        const auto open = std::find(FLog.begin(), FLog.end(), "open b");
        EXPECT_NE(open, FLog.end()) << "b was not opened";
        const Transcript stopped = Join({"open b", "check b", "close b"}, kFinalSteps);
        if (c.stops) {
            EXPECT_THAT(Transcript(open, FLog.end()), ElementsAreArray(stopped));
        } else {
            // The 150 bytes of b in two writes, which shows that the second check let the wipe
            // through.
            EXPECT_EQ(Lines("write b").size(), 2u);
        }
        // A stop at b leaves only the deletion of a, and c is not reached; otherwise all three
        // files go.
        EXPECT_EQ(Lines("delete").size(), c.stops ? 1u : 3u);
    }
}

// A stop request is looked at before each file and after each write; the
// account tells each file apart: wiped, kept as the stop left it, or not
// touched at all (not even its mode). A stop noted before the first file
// changes nothing.
TEST_F(DeleteCommandTest, AStopLeavesEachFileAsTheAccountSays)
{
    const struct {
        const char* name;
        // The operation and file during which the stop is asked for. The first row names
        // "readattr", which the substitute does not act on, so the test makes that request itself
        // before the command starts.
        std::pair<std::string, std::string> at;
        const char* states;
        // The three files are read-only, so a file that the command begins with shows up as a
        // writeattr line; a file missing here kept its mode.
        Transcript attributeWrites;
        // Null where the command must finish without raising. A stop during the last deletion
        // comes too late to leave anything undone, so it is not reported.
        const char* said;
    } cases[] = {
        {"before the first file",
         {"readattr", "a"},
         "not-reached not-reached not-reached",
         {},
         "Stopped. 0 files were wiped; a and the 2 files after it were not touched."},
        {"at the first write of the second file",
         {"write", "b"},
         "wiped partly(100/150) not-reached",
         {"writeattr a 0x20", "writeattr b 0x20"},
         "Stopped. b was partly overwritten (100 of 150 bytes) and kept; 1 file was wiped before it; the file "
         "after it was not touched."},
        {"at the close of the second file",
         {"close", "b"},
         "wiped not-deleted(150/150) not-reached",
         {"writeattr a 0x20", "writeattr b 0x20"},
         "Stopped. b was overwritten (150 bytes) and kept; 1 file was wiped before it; the file after it was not "
         "touched."},
        {"after the last file",
         {"delete", "c"},
         "wiped wiped wiped",
         {"writeattr a 0x20", "writeattr b 0x20", "writeattr c 0x20"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FLog.clear();
        SetUpEntries({{"a"}, {"b"}, {"c"}});
        FFiles.Files = {{"a", {faReadOnly, 1}}, {"b", {faReadOnly, 150}}, {"c", {faReadOnly, 1}}};
        // The command and the substitute both get a pointer to this object, so it has to live
        // through the click. Both pointers are set anew in each round.
        TStopRequest stop;
        FCommand->SetStopRequest(&stop);
        FFiles.Stop = &stop;
        FFiles.StopAt = c.at;
        if (c.at.first == "readattr")
            stop.Request(TStopReason::Escape);
        std::string said;
        try {
            FCommand->deletebuttonClick();
        } catch (const EWipeStopped& stopped) {
            said = stopped.Message().toStdString();
            EXPECT_TRUE(stopped.Notice());
        }
        // Nothing raised leaves the text empty, which is what a null in the table is compared
        // with.
        EXPECT_EQ(said, c.said ? c.said : "");
        EXPECT_EQ(States(FCommand->Account()), c.states);
        EXPECT_THAT(Lines("writeattr"), ElementsAreArray(c.attributeWrites));
        if (c.at.first == "readattr")
            EXPECT_TRUE(Lines("readattr").empty()) << "a file was looked at after the stop";
        // A stop goes through the final steps even when it came before the first file, unlike
        // Cancel at the question, which ends the command without them.
        EXPECT_THAT(Transcript(FLog.end() - 4, FLog.end()), ElementsAreArray(kFinalSteps));
    }
}

} // namespace
