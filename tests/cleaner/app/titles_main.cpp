#include <QApplication>

#include <gtest/gtest.h>

// On the X server Qt reaches the session bus through libdbus, which keeps a buffer to the end;
// the leak checker of the sanitizer build would report it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The window titles are the desktop's business: these tests run on the X server when there is one
// (under xvfb-run), whatever the test runner asks, and skip without one.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
