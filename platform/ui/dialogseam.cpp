/*
 * Holds the process-wide current DialogSeam: the Qt-backed one built on first use, or one
 * installed in its place. QtDialogSeam turns requests into real Qt dialogs parented to the active
 * window, sends help to the single HelpWindow, and hands addresses to an xdg-open process when one
 * is on the path. install swaps a raw pointer and returns the previous one, so seams have to be
 * removed in the reverse order of installing, as ScriptedDialogs does in its constructor and
 * destructor.
 */
#include "platform/ui/dialogseam.h"

#include "platform/ui/helpwindow.h"
#include "platform/ui/messageboxdialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

namespace {

class QtDialogSeam final : public DialogSeam
{
public:
    BoxAnswer messageBox(BoxKind kind, const QString &caption, const QString &text, BoxButtons buttons) override
    {
        MessageBoxDialog box(kind, caption, text, buttons, QApplication::activeWindow());
        box.exec();
        // If the box was closed without a button, answer() still holds its preset Ok, No or
        // Cancel.
        return box.answer();
    }

    QString fileDialog(const FileDialogRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.caption, request.folder, request.filter);
        switch (request.mode) {
        case FileDialogRequest::Mode::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileDialogRequest::Mode::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(request.defaultSuffix);
            // The Qt option is the inverse of the request's flag.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
            break;
        case FileDialogRequest::Mode::Folder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        }
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        // A rejected dialog and an accepted one with no selection both give the empty cancel text.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    int execModal(QDialog &dialog) override { return dialog.exec(); }

    void showHelp(const QString &helpFile, const QString &topic) override
    {
        HelpWindow::instance().showTopic(helpFile, topic);
    }

    bool openUrl(const QUrl &url, const std::function<void()> &failedLater) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(url);
        // Only xdg-open's exit code tells whether some program took the address, and it may wait
        // for that program to end: its answer is taken when it comes, without waiting for it.
        // Left running when the program ends, it is not killed (the viewer stays open).
        auto *process = new QProcess;
        // xdg-open's output goes to the program's own channels, so no pipe has to be read.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // The process is the connection's context, so the slot is dropped when the process object
        // is deleted.
        QObject::connect(process, &QProcess::finished, process,
                         [process, failedLater](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if ((status != QProcess::NormalExit || code != 0) && failedLater)
                                 failedLater();
                         });
        // Local files are passed as plain paths; other addresses are passed fully percent-encoded.
        process->start(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
        // This waits only until xdg-open starts, not until it ends; if it fails to start, the
        // process is deleted here directly.
        if (process->waitForStarted())
            return true;
        delete process;
        return false;
    }

    void beep() override { QApplication::beep(); }
};

// Null means the built-in Qt seam is current; the pointer does not own the seam.
DialogSeam *installed = nullptr;

} // namespace

DialogSeam::~DialogSeam() = default;

DialogSeam &DialogSeam::current()
{
    // Built on the first call and never replaced; it is used whenever no seam is installed.
    static QtDialogSeam qtSeam;
    return installed ? *installed : qtSeam;
}

DialogSeam *DialogSeam::install(DialogSeam *seam)
{
    DialogSeam *previous = installed;
    installed = seam;
    return previous;
}

} // namespace ui
