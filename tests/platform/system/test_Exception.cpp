/*
 * Checks that EInOutError keeps its code and turns it into a message, the same through Message and
 * what, and that a code without a text of its own reads as "I/O error" and the number.
 */
#include <gtest/gtest.h>

#include "platform/system/Exception.h"

TEST(EInOutError, MessageTable)
{
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},     {3, "Invalid filename"},        {4, "Too many open files"},
        {5, "File access denied"}, {15, "Invalid drive"},          {100, "Read beyond end of file"},
        {101, "Disk full"},        {106, "Invalid numeric input"}, {32, "I/O error 32"},
        {0, "I/O error 0"},        {1000, "I/O error 1000"},
    };
    for (const auto& c : cases) {
        const EInOutError error(c.code);
        EXPECT_EQ(error.ErrorCode(), c.code);
        EXPECT_EQ(error.Message().toStdString(), c.message) << "code " << c.code;
        EXPECT_STREQ(error.what(), c.message);
    }
}
