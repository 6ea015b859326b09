// Test entry point of the system layer's tests: no display and no widgets,
// only the core application object that Qt's file and text classes expect.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/TestEnvironment.h"

int main(int argc, char** argv)
{
    PinTestEnvironment(argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
