#include "platform/winenv/winprefix.h"

#include "platform/winenv/prefixsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

QString withoutTrailingBackslash(QString path)
{
    while (path.size() > 3 && path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

QString hostUserName()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString user = env.value(QStringLiteral("USER"));
    return user.isEmpty() ? env.value(QStringLiteral("LOGNAME")) : user;
}

} // namespace

QString WinPrefix::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("WINEPREFIX");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::homePath() + QLatin1String("/.wine");
}

WinPrefix WinPrefix::open(const QString &prefixDir)
{
    WinPrefix prefix;
    prefix.m_path = prefixDir;
    const QFileInfo folder(prefixDir);
    if (!folder.isDir()) {
        prefix.m_error = QStringLiteral("There is no Wine prefix at %1. Set WINEPREFIX to the prefix "
                                        "to scan, or create one by running a Windows program with Wine.")
                             .arg(QDir::toNativeSeparators(prefixDir));
        return prefix;
    }
    const PrefixSettings settings = readPrefixSettings(prefixDir);
    if (!settings.machineHiveRead) {
        prefix.m_error = QStringLiteral("%1 is not a Wine prefix: it holds no readable system.reg.")
                             .arg(QDir::toNativeSeparators(prefixDir));
        return prefix;
    }
    prefix.m_valid = true;
    prefix.m_is64Bit = settings.is64Bit;

    prefix.m_drives = listDriveFolders(prefixDir);
    for (WinDrive &d : prefix.m_drives)
        d.type = driveTypeFromWineSetting(
            PrefixSettings::find(settings.driveTypes, QString(d.letter.toLower()) + u':'));

    prefix.m_windowsDirectory = withoutTrailingBackslash(
        settings.systemRoot.isEmpty() ? QStringLiteral("C:\\windows") : settings.systemRoot);
    prefix.m_systemDirectory = prefix.m_windowsDirectory + QLatin1String("\\system32");
    prefix.m_programFilesDir =
        PrefixSettings::find(settings.currentVersion, QStringLiteral("ProgramFilesDir")).trimmed();
    prefix.m_commonFilesDir =
        PrefixSettings::find(settings.currentVersion, QStringLiteral("CommonFilesDir")).trimmed();

    // The variables Wine sets for every process, from the same registry.
    const QString &windows = prefix.m_windowsDirectory;
    prefix.setVariable(QStringLiteral("SystemRoot"), windows);
    prefix.setVariable(QStringLiteral("windir"), windows);
    prefix.setVariable(QStringLiteral("SystemDrive"), windows.left(2));
    prefix.setVariable(QStringLiteral("ProgramFiles"), prefix.m_programFilesDir);
    prefix.setVariable(QStringLiteral("CommonProgramFiles"), prefix.m_commonFilesDir);
    if (prefix.m_is64Bit) {
        const auto &cv = settings.currentVersion;
        prefix.setVariable(QStringLiteral("ProgramFiles(x86)"),
                           PrefixSettings::find(cv, QStringLiteral("ProgramFilesDir (x86)")));
        prefix.setVariable(QStringLiteral("CommonProgramFiles(x86)"),
                           PrefixSettings::find(cv, QStringLiteral("CommonFilesDir (x86)")));
        prefix.setVariable(QStringLiteral("ProgramW6432"), prefix.m_programFilesDir);
        prefix.setVariable(QStringLiteral("CommonProgramW6432"), prefix.m_commonFilesDir);
    }
    auto expandAll = [&prefix](const QList<PrefixSettings::Value> &values) {
        for (const auto &v : values)
            prefix.setVariable(v.name, prefix.expandEnvironment(v.text));
    };
    const QString programData = PrefixSettings::find(settings.profileList, QStringLiteral("ProgramData"));
    prefix.setVariable(QStringLiteral("ProgramData"), prefix.expandEnvironment(programData));
    prefix.setVariable(QStringLiteral("ALLUSERSPROFILE"), prefix.expandEnvironment(programData));
    prefix.setVariable(QStringLiteral("PUBLIC"), prefix.expandEnvironment(
        PrefixSettings::find(settings.profileList, QStringLiteral("Public"))));
    for (const auto &profile : settings.userProfiles) {
        const QString image = PrefixSettings::find(profile, QStringLiteral("ProfileImagePath"));
        if (!image.isEmpty() && !image.endsWith(QLatin1String("\\") + hostUserName(), Qt::CaseInsensitive))
            continue;
        prefix.setVariable(QStringLiteral("USERPROFILE"), prefix.expandEnvironment(image));
    }
    prefix.setVariable(QStringLiteral("USERNAME"), hostUserName());

    // Plain values first: an expandable one may name any of them.
    for (const auto *list : {&settings.systemEnvironment, &settings.volatileEnvironment,
                             &settings.userEnvironment}) {
        QList<PrefixSettings::Value> plain, expandable;
        for (const auto &v : *list)
            (v.expandable ? expandable : plain).append(v);
        expandAll(plain);
        expandAll(expandable);
    }
    return prefix;
}

void WinPrefix::setVariable(const QString &name, const QString &value)
{
    if (name.isEmpty() || value.isEmpty())
        return;
    for (auto &entry : m_environment) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    m_environment.append({name, value});
}

QString WinPrefix::environmentVariable(const QString &name) const
{
    for (const auto &entry : m_environment) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

QString WinPrefix::expandEnvironment(const QString &text) const
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        if (close < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        const QString value = name.isEmpty() ? QString() : environmentVariable(name);
        if (value.isEmpty()) {
            // Not a variable: keep the first "%" and look again from the second.
            out += u'%';
            pos = open + 1;
        } else {
            out += value;
            pos = close + 1;
        }
    }
    return out;
}

PathLookup WinPrefix::createLookup() const
{
    return PathLookup(m_drives, m_windowsDirectory, m_is64Bit);
}
