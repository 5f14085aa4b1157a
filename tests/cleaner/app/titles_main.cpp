#include <QApplication>

#include <gtest/gtest.h>

// The window titles are the desktop's business: these tests run on the X server when there is one
// (under xvfb-run), whatever the test runner asks, and skip without one.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
