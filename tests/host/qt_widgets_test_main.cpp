#include <QApplication>

#include <gtest/gtest.h>

// Tests that need a GUI application (menus, windows, the palette) but no screen.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
