#include "cleaner/app/ieopen.h"

#include "cleaner/scan/errorlog.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <QUrl>

using namespace core;
using namespace scan;
using namespace ui;

namespace app {

namespace {

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")
               || scheme == QLatin1String("mailto"));
}

} // namespace

bool OpenWith(QWidget *frm, const QString &sFileName, const QString &FileExt)
{
    Q_UNUSED(frm);
    bool opened = false;
    trapErrors(QStringLiteral("OpenWith(frm, %1, %2)").arg(sFileName, FileExt), [&] {
        QUrl target;
        if (isWebAddress(sFileName)) {
            target = QUrl(sFileName, QUrl::StrictMode);
        } else {
            if (!QFileInfo(sFileName).isFile()) {
                ui::showWarning(QStringLiteral("Page not Opened.\r\n\r\n%1 does not exist.").arg(sFileName),
                                QStringLiteral("URL Failed"));
                return;
            }
            target = QUrl::fromLocalFile(QFileInfo(sFileName).absoluteFilePath());
        }
        opened = ui::openUrl(target);
        if (!opened)
            ui::showWarning(QStringLiteral("Could not find associated application!"),
                            QStringLiteral("Browser Not Found"));
    });
    return opened;
}

} // namespace app
