/*
 * Pins the rows DirectoryRows builds for an open directory: one for each step of the path from the
 * root down, then its subdirectories one level deeper. An expected row holds the text shown, the
 * full path as bytes, the depth and whether it lies on the open path. Text and path are checked
 * apart because the text may be escaped for display while the path keeps the bytes of the name.
 */
#include <gtest/gtest.h>

#include "platform/system/DirectoryRows.h"
#include "support/QtPrinting.h"

TEST(DirectoryRows, PathOpenThenSubdirectoriesSorted)
{
    // Subdirectories sort without regard to case, so "bin", "Etc", "usr"; of names equal but for
    // case, "B" comes before "b".
    const struct {
        const char* name;
        QByteArray directory;
        std::vector<QByteArray> subdirectories;
        std::vector<TDirectoryRow> rows;
    } cases[] = {
        {"root",
         "/",
         {"usr", "Etc", "bin"},
         {{"/", "/", 0, true}, {"bin", "/bin", 1, false}, {"Etc", "/Etc", 1, false}, {"usr", "/usr", 1, false}}},
        {"nested, trailing slash",
         "/home/al/",
         {},
         {{"/", "/", 0, true}, {"home", "/home", 1, true}, {"al", "/home/al", 2, true}}},
        {"doubled slash and case ties",
         "/srv//data",
         {"b", "B", "a"},
         {{"/", "/", 0, true},
          {"srv", "/srv", 1, true},
          {"data", "/srv/data", 2, true},
          {"a", "/srv/data/a", 3, false},
          {"B", "/srv/data/B", 3, false},
          {"b", "/srv/data/b", 3, false}}},
        {"name with a space",
         "/media/My Disk",
         {"x y"},
         {{"/", "/", 0, true},
          {"media", "/media", 1, true},
          {"My Disk", "/media/My Disk", 2, true},
          {"x y", "/media/My Disk/x y", 3, false}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryRows(c.directory, c.subdirectories), c.rows) << c.name;
}

TEST(DirectoryRows, NameThatIsNotUtf8KeepsItsBytes)
{
    const QByteArray latin1 = "caf\xe9";
    const std::vector<TDirectoryRow> rows = DirectoryRows("/tmp", {latin1});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Path, "/tmp/" + latin1);
    EXPECT_FALSE(rows[2].Text.isEmpty());
}

// Folder names that differ only in bytes that are not valid UTF-8, or that
// hold a control character, are shown apart, in the open path too.
TEST(DirectoryRows, NamesThatWouldLookAlikeAreShownApart)
{
    const std::vector<TDirectoryRow> rows = DirectoryRows("/tmp/new\nline", {"caf\xe9", "caf\xe8", "a\tb"});
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].Text, "new\\nline");
    EXPECT_EQ(rows[2].Path, "/tmp/new\nline");
    std::vector<QString> shown;
    for (std::size_t i = 3; i < rows.size(); ++i)
        shown.push_back(rows[i].Text);
    // 0xe8 is 350 in octal and 0xe9 is 351, so the two are sorted here, though they were passed
    // the other way round.
    EXPECT_EQ(shown, (std::vector<QString>{"a\\tb", "caf\\350", "caf\\351"}));
}
