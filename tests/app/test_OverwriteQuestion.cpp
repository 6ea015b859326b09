// The question asked before a wipe that would not reach some files' old blocks.
#include <vector>

#include <gtest/gtest.h>

#include "app/OverwriteQuestion.h"

// Builds the question from a list of files an overwrite would not reach and the number selected,
// and compares the whole text. The length of the list against the number selected chooses the
// opening words, and the reasons choose both the middle and how firmly the ending speaks. No
// volume is needed, since the reasons are written out by hand.
TEST(OverwriteQuestion, SaysHowManyOfTheSelectedFilesAndWhy)
{
    // The second value is the volume type put in brackets. The shared-block and overlay reasons
    // carry one too, but their wording does not show it.
    const TOverwriteMiss btrfs{TMissReason::CopyOnWrite, "btrfs"};
    const TOverwriteMiss zfs{TMissReason::CopyOnWrite, "zfs"};
    const TOverwriteMiss nfs{TMissReason::Network, "nfs4"};
    const TOverwriteMiss shared{TMissReason::SharedBlocks, "xfs"};
    const TOverwriteMiss lower{TMissReason::OverlayLower, "overlay"};
    const TOverwriteMiss journalled{TMissReason::JournalledData, "ext4"};
    const TOverwriteMiss markedJournalled{TMissReason::JournalledFile, "ext4"};
    const TOverwriteMiss inlineExt4{TMissReason::InlineData, "ext4"};
    const TOverwriteMiss inlineBtrfs{TMissReason::InlineData, "btrfs"};
    // Three misses of 5 selected give "3 of the 5", two of 2 give "Both" and one of 1 gives "The
    // selected file". A type is named once for each reason, so three btrfs files show "(btrfs)"
    // once, while btrfs under two reasons is shown twice. One file whose old contents merely may
    // stay, as with btrfs and nfs4 together, turns the whole ending into "may leave" and drops the
    // words that the files can only be deleted.
    const struct {
        std::vector<TOverwriteMiss> misses;
        int selected;
        const char* question;
    } cases[] = {
        {{btrfs, btrfs, btrfs},
         5,
         "3 of the 5 selected files are on a copy-on-write volume (btrfs). Overwriting them leaves their old "
         "contents on the disk; they can only be deleted."},
        {{btrfs},
         1,
         "The selected file is on a copy-on-write volume (btrfs). Overwriting it leaves its old contents on the "
         "disk; it can only be deleted."},
        {{btrfs, zfs},
         2,
         "Both selected files are on a copy-on-write volume (btrfs, zfs). Overwriting them leaves their old "
         "contents on the disk; they can only be deleted."},
        {{shared, lower},
         4,
         "2 of the 4 selected files are in blocks shared with other files or snapshots or from a lower layer of "
         "an overlay volume. Overwriting them leaves their old contents on the disk; they can only be deleted."},
        // Where the bytes go cannot be seen, the question cannot say they stay.
        {{nfs},
         3,
         "1 of the 3 selected files is on a network volume (nfs4). Overwriting it may leave its old contents on "
         "the disk."},
        {{btrfs, nfs},
         2,
         "Both selected files are on a copy-on-write volume (btrfs) or on a network volume (nfs4). Overwriting "
         "them may leave their old contents on the disk."},
        // Copies in a journal or in freed metadata blocks last only until those are used again.
        {{inlineExt4, inlineBtrfs, journalled},
         4,
         "3 of the 4 selected files are stored inside the volume's own records, as small files are (ext4, btrfs) "
         "or on a volume that journals file data (ext4). Overwriting them may leave their old contents on the "
         "disk."},
        {{markedJournalled},
         1,
         "The selected file is marked for data journalling (ext4). Overwriting it may leave its old contents on "
         "the disk."},
        {{btrfs, inlineBtrfs},
         2,
         "Both selected files are on a copy-on-write volume (btrfs) or stored inside the volume's own records, as "
         "small files are (btrfs). Overwriting them may leave their old contents on the disk."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverwriteQuestion(c.misses, c.selected), c.question);
}
