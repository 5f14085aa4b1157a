#include "platform/ui/dialogseam.h"

#include "platform/ui/helpwindow.h"
#include "platform/ui/messageboxdialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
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
            break;
        case FileDialogRequest::Mode::Folder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        }
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    int execModal(QDialog &dialog) override { return dialog.exec(); }

    void showHelp(const QString &helpFile, const QString &topic) override
    {
        HelpWindow::instance().showTopic(helpFile, topic);
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    void beep() override { QApplication::beep(); }
};

DialogSeam *installed = nullptr;

} // namespace

DialogSeam::~DialogSeam() = default;

DialogSeam &DialogSeam::current()
{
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
