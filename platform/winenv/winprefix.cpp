/*
 * Opens a Wine prefix and builds from its registry settings the drives, the system folders and a
 * Windows-style environment with case-insensitive variable names. fromSettings fills the prefix in
 * a fixed order: drives, folders, Wine's own variables, then the system, volatile and user
 * registry environments. A later value replaces an earlier one of the same name. expandEnvironment
 * resolves %NAME% against variables already set, so a value can only draw on variables set before
 * it. createLookup hands the drives and Windows folder to a PathLookup.
 */
#include "platform/winenv/winprefix.h"

#include "platform/winenv/prefixsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace winenv {

namespace {

QString withoutTrailingBackslash(QString path)
{
    // Keeps a drive root whole: "C:\" stays as it is, while "C:\windows\\" becomes "C:\windows".
    while (path.size() > 3 && path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

QString hostUserName()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString user = env.value(QStringLiteral("USER"));
    // LOGNAME is used only when USER is unset or empty; the result is empty when both are.
    return user.isEmpty() ? env.value(QStringLiteral("LOGNAME")) : user;
}

} // namespace

QString WinPrefix::defaultPath()
{
    // An unset or empty WINEPREFIX falls back to ~/.wine.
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
    // A missing folder returns with only the path and the error set, without reading any registry.
    if (!folder.isDir()) {
        prefix.m_error = QStringLiteral("There is no Wine prefix at %1. Set WINEPREFIX to the prefix "
                                        "to scan, or create one by running a Windows program with Wine.")
                             .arg(QDir::toNativeSeparators(prefixDir));
        return prefix;
    }
    return fromSettings(prefixDir, readPrefixSettings(prefixDir));
}

WinPrefix WinPrefix::open(const QString &prefixDir, const registry::Registry &registry)
{
    // No folder check here; whether the given registry holds a machine hive decides validity.
    return fromSettings(prefixDir, readPrefixSettings(registry));
}

WinPrefix WinPrefix::fromSettings(const QString &prefixDir, const PrefixSettings &settings)
{
    WinPrefix prefix;
    prefix.m_path = prefixDir;
    if (!settings.machineHiveRead) {
        prefix.m_error = QStringLiteral("%1 is not a Wine prefix: it holds no readable system.reg.")
                             .arg(QDir::toNativeSeparators(prefixDir));
        return prefix;
    }
    prefix.m_valid = true;
    prefix.m_is64Bit = settings.is64Bit;
    prefix.readDrives(settings);
    // Must come before setWineVariables, which reads m_windowsDirectory and the program folders.
    prefix.readFolders(settings);
    prefix.setWineVariables(settings);
    // Then the registry's, in the order a logon sets them.
    prefix.setRegistryVariables(settings.systemEnvironment);
    prefix.setRegistryVariables(settings.volatileEnvironment);
    prefix.setRegistryVariables(settings.userEnvironment);
    return prefix;
}

void WinPrefix::readDrives(const PrefixSettings &settings)
{
    m_drives = listDriveFolders(m_path);
    for (WinDrive &d : m_drives) {
        // Wine's drive settings name drives in lower case, as "c:".
        const QString name = QString(d.letter.toLower()) + u':';
        // No setting gives empty text, which maps to Fixed.
        d.type = driveTypeFromWineSetting(PrefixSettings::find(settings.driveTypes, name));
    }
}

void WinPrefix::readFolders(const PrefixSettings &settings)
{
    m_windowsDirectory = withoutTrailingBackslash(settings.systemRoot.isEmpty() ? QStringLiteral("C:\\windows")
                                                                                : settings.systemRoot);
    m_systemDirectory = m_windowsDirectory + QLatin1String("\\system32");
    m_programFilesDir = PrefixSettings::find(settings.currentVersion, QStringLiteral("ProgramFilesDir")).trimmed();
    m_commonFilesDir = PrefixSettings::find(settings.currentVersion, QStringLiteral("CommonFilesDir")).trimmed();
}

// The variables Wine sets for every process, from the same registry.
void WinPrefix::setWineVariables(const PrefixSettings &settings)
{
    setVariable(QStringLiteral("SystemRoot"), m_windowsDirectory);
    setVariable(QStringLiteral("windir"), m_windowsDirectory);
    // The drive part of the Windows folder, such as "C:".
    setVariable(QStringLiteral("SystemDrive"), m_windowsDirectory.left(2));
    // setVariable ignores empty values, so a missing ProgramFilesDir sets no variable.
    setVariable(QStringLiteral("ProgramFiles"), m_programFilesDir);
    setVariable(QStringLiteral("CommonProgramFiles"), m_commonFilesDir);
    if (m_is64Bit) {
        const auto &cv = settings.currentVersion;
        setVariable(QStringLiteral("ProgramFiles(x86)"),
                    PrefixSettings::find(cv, QStringLiteral("ProgramFilesDir (x86)")));
        setVariable(QStringLiteral("CommonProgramFiles(x86)"),
                    PrefixSettings::find(cv, QStringLiteral("CommonFilesDir (x86)")));
        setVariable(QStringLiteral("ProgramW6432"), m_programFilesDir);
        setVariable(QStringLiteral("CommonProgramW6432"), m_commonFilesDir);
    }
    // Expanded with the variables set so far, so "%SystemDrive%\ProgramData" becomes
    // "C:\ProgramData".
    const QString programData = expandEnvironment(
        PrefixSettings::find(settings.profileList, QStringLiteral("ProgramData")));
    setVariable(QStringLiteral("ProgramData"), programData);
    setVariable(QStringLiteral("ALLUSERSPROFILE"), programData);
    setVariable(QStringLiteral("PUBLIC"),
                expandEnvironment(PrefixSettings::find(settings.profileList, QStringLiteral("Public"))));
    // The host user's profile; the volatile environment, read later, names it too.
    const QString user = hostUserName();
    for (const auto &profile : settings.userProfiles) {
        const QString image = PrefixSettings::find(profile, QStringLiteral("ProfileImagePath"));
        // A profile whose path ends in a backslash and the host user name, ignoring case, sets
        // USERPROFILE; if several match, the last one wins.
        if (image.endsWith(u'\\' + user, Qt::CaseInsensitive))
            setVariable(QStringLiteral("USERPROFILE"), expandEnvironment(image));
    }
    setVariable(QStringLiteral("USERNAME"), user);
}

// Plain values first: an expandable one may name any of them.
void WinPrefix::setRegistryVariables(const QList<PrefixSettingsValue> &values)
{
    // Two passes: plain values first, then expandable ones, so an expandable value can refer to a
    // plain value from the same key whatever their order there.
    for (const bool expandable : {false, true}) {
        for (const auto &v : values) {
            if (v.expandable == expandable)
                setVariable(v.name, expandable ? expandEnvironment(v.text) : v.text);
        }
    }
}

void WinPrefix::setVariable(const QString &name, const QString &value)
{
    // Empty names and values are never stored, so a variable cannot be cleared this way.
    if (name.isEmpty() || value.isEmpty())
        return;
    for (auto &entry : m_environment) {
        // An existing name keeps its original spelling and position; only its value is replaced.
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
        // An empty name ("%%") or an unset variable expands to nothing and is treated as literal
        // text.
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
    // Each lookup gets its own copy of the drives and its own listing cache.
    return PathLookup(m_drives, m_windowsDirectory, m_is64Bit);
}

} // namespace winenv
