// The platform's own pictures come with the paint library: a test that links
// nothing above it still finds them. Their sizes and colours are checked with the
// program's pictures in tests/app/test_Pictures.cpp.
#include <gtest/gtest.h>

#include "platform/paint/Pictures.h"

TEST(LoadPicture, ThePlatformsOwnPicturesComeWithThePaintLibrary)
{
    for (const char* file : {"ok.xpm", "closedfolder.xpm", "executable.xpm", "unknownfile.xpm"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(LoadPicture(QLatin1String(file)).isNull());
    }
}

TEST(LoadPicture, AnAbsentPictureIsNull)
{
    EXPECT_TRUE(LoadPicture(QStringLiteral("no such picture.xpm")).isNull());
    EXPECT_TRUE(LoadPicture(QString()).isNull());
}
