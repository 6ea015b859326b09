// How many more descriptors the process could open, and the failure raised
// when that is too few.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/system/Exception.h"
#include "platform/system/SpareDescriptors.h"
#include "platform/system/SystemErrors.h"
#include "support/DescriptorLimit.h"

TEST(SpareDescriptors, CountsUpToTheLimitAndGivesThemBack)
{
    const struct {
        int spare; // under the limit
        int asked;
        int counted;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 3}, {5, 3, 3}, {4, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spare << " spare, " << c.asked << " asked");
        const TDescriptorLimit limit(c.spare);
        ASSERT_TRUE(limit.Applied());
        EXPECT_EQ(SpareDescriptors(c.asked), c.counted);
        // Counting took none for good.
        EXPECT_EQ(SpareDescriptors(c.asked), c.counted);
        try {
            RequireSpareDescriptors(c.asked);
            EXPECT_GE(c.spare, c.asked) << "no failure with too few";
        } catch (const EInOutError& error) {
            EXPECT_LT(c.spare, c.asked);
            EXPECT_EQ(error.ErrorCode(), kTooManyOpenFiles);
        }
    }
}

// Standard error closed (the program opens it on /dev/null at start, a test
// may not have): the count does not read "none" for it.
TEST(SpareDescriptors, CountsWithStandardErrorClosed)
{
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    close(STDERR_FILENO);
    const int counted = SpareDescriptors(2);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(counted, 2);
}
