#include "platform/ui/helpwindow.h"

#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {

HelpWindow *theWindow = nullptr;

void deleteWindow()
{
    delete theWindow;
    theWindow = nullptr;
}

} // namespace

HelpWindow &HelpWindow::instance()
{
    // A top-level window without a parent, so closing the dialog that asked
    // for help leaves it open; it goes with the application object.
    if (!theWindow) {
        theWindow = new HelpWindow;
        qAddPostRoutine(deleteWindow);
    }
    return *theWindow;
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A window beside the program's own: it never keeps the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Links to other help pages stay in the window; web addresses go to the browser.
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void HelpWindow::showTopic(const QString &helpFile, const QString &topic)
{
    const QFileInfo file(helpFile);
    if (!file.isFile()) {
        showError(QStringLiteral("The help file \"%1\" cannot be found.").arg(helpFile));
        return;
    }
    const QUrl page = QUrl::fromLocalFile(file.absoluteFilePath());
    if (m_browser->source().adjusted(QUrl::RemoveFragment) != page) {
        QUrl url = page;
        if (!topic.isEmpty())
            url.setFragment(topic);
        m_browser->setSource(url);
    } else if (!topic.isEmpty()) {
        m_browser->scrollToAnchor(topic);
    } else {
        m_browser->verticalScrollBar()->setValue(0);
    }
    m_topic = topic;
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentFile() const
{
    return m_browser->source().adjusted(QUrl::RemoveFragment).toLocalFile();
}

QString HelpWindow::currentTopic() const
{
    return m_topic;
}

} // namespace ui
