#include "cleaner/app/autostart.h"

#include "cleaner/app/prefixpaths.h"
#include "platform/fileio/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace autostart {

namespace {

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

// The escapes of a string value: the file is read as text before an Exec line is split.
QString stringValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

// The prefix an entry that names none starts at log-on.
bool servedByUnnamedEntry(const QString &prefixDir)
{
    return prefixIdentity(QDir::homePath() + QStringLiteral("/.wine")) == prefixIdentity(prefixDir);
}

bool isThere(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

bool removeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!isThere(path) || file.remove())
        return true;
    if (error)
        *error = QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString());
    return false;
}

} // namespace

QString entryPath(const QString &prefixDir)
{
    return autostartFolder() + QStringLiteral("/saltrune-") + prefixKey(prefixDir) + QStringLiteral(".desktop");
}

QString unnamedEntryPath()
{
    return autostartFolder() + QStringLiteral("/saltrune.desktop");
}

bool exists(const QString &prefixDir)
{
    return isThere(entryPath(prefixDir)) || (servedByUnnamedEntry(prefixDir) && isThere(unnamedEntryPath()));
}

QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // "%%" stands for "%": a single one would start a field code.
    return QLatin1Char('"') + stringValue(quoted).replace(QLatin1Char('%'), QStringLiteral("%%")) + QLatin1Char('"');
}

QByteArray desktopEntry(const QString &programPath, const QString &prefixDir)
{
    const QString prefix = prefixIdentity(prefixDir);
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Saltrune\n");
    text += QStringLiteral("Comment=Quick scan of the registry of the Wine prefix ") + stringValue(prefix)
            + QStringLiteral(" at log-on\n");
    // Through env, so the entry names its prefix whatever the session's environment says, and
    // the program's path is an argument (GLib refuses a "%" in the program's own name).
    text += QStringLiteral("Exec=env ") + execArgument(QStringLiteral("WINEPREFIX=") + prefix) + QLatin1Char(' ')
            + execArgument(programPath) + QStringLiteral(" -Quick\n");
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool write(const QString &programPath, const QString &prefixDir, QString *error)
{
    // env takes every leading argument with "=" for a variable: it would never start such a path.
    if (programPath.contains(QLatin1Char('='))) {
        if (error)
            *error = QStringLiteral("the start-up entry cannot start a program whose path holds \"=\" (%1). Move "
                                    "the program to a folder without it.")
                         .arg(programPath);
        return false;
    }
    const QString path = entryPath(prefixDir);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(path).path());
        return false;
    }
    if (!fileio::replaceFile(path, desktopEntry(programPath, prefixDir), error))
        return false;
    // Left in place, it would start a second instance on the same prefix at every log-on.
    return !servedByUnnamedEntry(prefixDir) || removeFile(unnamedEntryPath(), error);
}

bool remove(const QString &prefixDir, QString *error)
{
    if (!removeFile(entryPath(prefixDir), error))
        return false;
    return !servedByUnnamedEntry(prefixDir) || removeFile(unnamedEntryPath(), error);
}

} // namespace autostart

} // namespace app
