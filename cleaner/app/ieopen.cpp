/*
 * Opens a web address or an existing local file with the desktop's associated program. A strict
 * parse with an http, https, ftp or mailto scheme marks a web address. Anything else must be an
 * existing regular file, which is made into an absolute file URL. The work runs under trapErrors,
 * so a failure is logged under a label naming both arguments, and the result stays false.
 */
#include "cleaner/app/ieopen.h"

#include "cleaner/scan/errorlog.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace scan;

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
            // A folder is refused here, just like a missing path.
            if (!QFileInfo(sFileName).isFile()) {
                ui::showWarning(QStringLiteral("Page not Opened.\r\n\r\n%1 does not exist.").arg(sFileName),
                                QStringLiteral("URL Failed"));
                return;
            }
            target = QUrl::fromLocalFile(QFileInfo(sFileName).absoluteFilePath());
        }
        // Where the page is, so the user can open it some other way.
        const QString where = target.isLocalFile()
                                  ? QStringLiteral("It is here:\r\n") + QDir::toNativeSeparators(target.toLocalFile())
                                  : QStringLiteral("Its address:\r\n") + target.toString();
        const auto notOpened = [where] {
            ui::showWarning(QStringLiteral("Could not find associated application!\r\n\r\nThe page could not be "
                                           "opened. ")
                                + where,
                            QStringLiteral("Browser Not Found"));
        };
        // notOpened is given to openUrl and is also called here when openUrl returns false. It
        // holds its own copy of where.
        opened = ui::openUrl(target, notOpened);
        if (!opened)
            notOpened();
    });
    return opened;
}

} // namespace app
