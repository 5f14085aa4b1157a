/*
 * Checks the full-screen form: FitScale halves a 2048-wide picture on a 1024-wide screen but never
 * enlarges a smaller one, the title and exit action text are set, a loaded picture is drawn over
 * black, and Escape hides the form.
 */
#include "album/ui/tfrmfullscreen.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace albumui;

TEST(FullScreen, FitsLargePicturesAndClosesOnEscape)
{
    EXPECT_EQ(TfrmFullScreen::FitScale({800, 600}, {1024, 768}), 1.0);
    EXPECT_EQ(TfrmFullScreen::FitScale({2048, 768}, {1024, 768}), 0.5);

    QTemporaryDir dir;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("p.png")));
    TfrmFullScreen form;
    EXPECT_EQ(form.windowTitle(), "Full Screen Mode");
    EXPECT_EQ(form.Exit1->text(), "&Exit");
    form.FileName = dir.filePath("p.png");
    form.resize(100, 80);
    form.show();
    const QImage shot = form.grab().toImage();
    // A 40 x 30 picture in a 100 x 80 window covers the middle but not the corner.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::black));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}
