/*
 * Checks the sizing and placement helpers: a dialog's size is its lowest and rightmost control
 * edges plus 40 each way, and centring halves the screen and the dialog separately, truncating
 * toward zero.
 */
#include "platform/ui/dialoggeometry.h"

#include <QApplication>

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ui;

TEST(DialogGeometry, SizeIsRightAndBottomEdgePlusForty)
{
    EXPECT_EQ(dialogSize(0, 0), QSize(40, 40));
    EXPECT_EQ(dialogSize(553, 321), QSize(593, 361));
}

TEST(DialogGeometry, CentringTruncatesEachHalfOnItsOwn)
{
    struct Case
    {
        QSize screen, dialog;
        QPoint expected;
    } const cases[] = {
        {{1024, 768}, {300, 200}, {362, 284}},
        {{1024, 768}, {301, 201}, {362, 284}}, // (1024 - 301) / 2 would give 361
        {{1025, 769}, {300, 200}, {362, 284}},
        {{1025, 769}, {301, 201}, {362, 284}},
        {{800, 600}, {1000, 700}, {-100, -50}},
        {{800, 600}, {1001, 701}, {-100, -50}}, // -100.5 truncates toward zero
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialog.width() << "x" << c.dialog.height());
        EXPECT_EQ(centredPosition(c.screen, c.dialog), c.expected);
    }
}

TEST(DialogGeometry, SizesFromControlsInsidePanels)
{
    QDialog dialog;
    QWidget panel(&dialog);
    panel.setGeometry(10, 20, 400, 300);
    QWidget edit(&panel);
    edit.setGeometry(100, 5, 250, 21); // right edge 10 + 100 + 250 = 360
    QPushButton ok(&dialog);
    ok.setGeometry(200, 330, 75, 25); // bottom edge 355
    // The edit's right edge is measured in dialog coordinates through its panel, giving 360 + 40 =
    // 400 wide; OK's bottom gives 355 + 40 = 395 high.
    sizeToControls(dialog, edit, ok);
    EXPECT_EQ(dialog.size(), QSize(400, 395));
}
