#include "cleaner/app/autostart.h"

#include "platform/fileio/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace fileio;

namespace app {

namespace autostart {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/saltrune.desktop");
}

bool exists()
{
    return QFileInfo::exists(entryPath());
}

QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The value is a string first: its own escapes are undone before the quoting is read.
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        case '%': value += QStringLiteral("%%"); break; // not a field code
        default: value += c;
        }
    }
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray desktopEntry(const QString &programPath)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Saltrune\n"
                                  "Comment=Quick scan of the Wine prefix's registry at log-on\n");
    text += QStringLiteral("Exec=") + execArgument(programPath) + QStringLiteral(" -Quick\n");
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool write(const QString &programPath, QString *error)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(path).path());
        return false;
    }
    return fileio::replaceFile(path, desktopEntry(programPath), error);
}

bool remove(QString *error)
{
    const QString path = entryPath();
    QFile file(path);
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return true;
    if (file.remove())
        return true;
    if (error)
        *error = QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString());
    return false;
}

} // namespace autostart

} // namespace app
