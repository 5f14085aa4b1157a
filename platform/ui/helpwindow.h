#pragma once

#include <QWidget>

class QTextBrowser;

namespace ui {

// The one help window of the program: an HTML help file from the program
// folder, scrolled to the anchor that carries a topic's name. Every request
// reuses the same window. Reach it through showHelp() of dialogs.h, so tests
// see the request without a window.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    static HelpWindow &instance();

    // topic empty: the top of the file (its contents).
    void showTopic(const QString &helpFile, const QString &topic);

    QString currentFile() const;
    QString currentTopic() const;

private:
    explicit HelpWindow(QWidget *parent = nullptr);

    QTextBrowser *m_browser;
    QString m_topic;
};

} // namespace ui
