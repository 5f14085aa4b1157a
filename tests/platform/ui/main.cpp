#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need one application object for the whole run, made before
// any test and gone before the library's own static objects.
int main(int argc, char **argv)
{
    // CTest lists the tests by running this program without the offscreen
    // setting of the test runs; no test wants a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
