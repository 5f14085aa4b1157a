/*
 * Exercises the single help window: it loads an HTML file, takes its title from the page, scrolls
 * to a named anchor, and for a missing file shows an error box while keeping the page it already
 * had.
 */
#include "platform/ui/helpwindow.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace ui;

TEST(HelpWindow, OneWindowShowsTopicsAndContents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.html"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Two hundred filler paragraphs push the anchor below the first screen, so a scroll to it
        // shows up as a nonzero scroll bar value.
        QByteArray page = "<html><head><title>Pixoria Help</title></head><body><h1>Contents</h1>";
        for (int i = 0; i < 200; ++i)
            page += "<p>filler</p>";
        page += "<a name=\"Output_Folder\"></a><h2>Output Folder</h2></body></html>";
        file.write(page);
    }

    HelpWindow &window = HelpWindow::instance();
    window.showTopic(path, QStringLiteral("Output_Folder"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pixoria Help"));
    EXPECT_EQ(window.currentFile(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(window.currentTopic(), QStringLiteral("Output_Folder"));
    auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    ASSERT_NE(browser, nullptr);
    QApplication::processEvents();
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);

    // An empty topic shows the page from its top, and the same instance is reused.
    window.showTopic(path, QString());
    EXPECT_EQ(&window, &HelpWindow::instance());
    EXPECT_EQ(browser->verticalScrollBar()->value(), 0);

    // The script catches the error box for the missing file in place of a real box.
    ScriptedDialogs script;
    window.showTopic(dir.filePath(QStringLiteral("missing.html")), QString());
    ASSERT_EQ(script.boxes().size(), 1);
    EXPECT_EQ(script.boxes().at(0).kind, BoxKind::Error);
    EXPECT_EQ(window.currentFile(), QFileInfo(path).absoluteFilePath());
    window.close();
}
