#include <QCoreApplication>

#include <gtest/gtest.h>

// Tests that need Qt's event loop but no display.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
