/*
 * Maps the INI class's properties onto the profile functions and rereads the file on every call.
 * Each write or delete stores 1 or 0 as LastReturnCode.
 */
#include "cleaner/scan/inifile.h"

#include "platform/ini/profile.h"

using namespace ini;

namespace scan {

namespace {

QString joinedWithNuls(const QStringList &names)
{
    // {"a","b"} gives "a\0b\0", and an empty list gives an empty text.
    QString text;
    for (const QString &name : names)
        text += name + QChar(0);
    return text;
}

} // namespace

QString cInifile::Value() const
{
    return ProfileString(m_path, m_section, m_key, m_default);
}

void cInifile::setValue(const QString &sValue)
{
    QString text = sValue;
    text.remove(QChar(0));
    m_lastReturnCode = WriteProfileString(m_path, m_section, m_key, text) ? 1 : 0;
}

void cInifile::DeleteKey()
{
    m_lastReturnCode = DeleteProfileKey(m_path, m_section, m_key) ? 1 : 0;
}

void cInifile::DeleteSection()
{
    m_lastReturnCode = DeleteProfileSection(m_path, m_section) ? 1 : 0;
}

QString cInifile::INISection() const
{
    return joinedWithNuls(ProfileSectionKeys(m_path, m_section));
}

void cInifile::setINISection(const QString &)
{
    DeleteSection();
}

QString cInifile::Sections() const
{
    return joinedWithNuls(ProfileSectionNames(m_path));
}

void cInifile::EnumerateCurrentSection(QStringList &sKey, int &iCount) const
{
    sKey = ProfileSectionKeys(m_path, m_section);
    iCount = int(sKey.size());
}

void cInifile::EnumerateAllSections(QStringList &sSections, int &iCount) const
{
    sSections = ProfileSectionNames(m_path);
    // Empty section names are left out, so iCount counts named sections only.
    sSections.removeAll(QString());
    iCount = int(sSections.size());
}

qint32 cInifile::CLngDefault(const QString &sString, qint32 lDefault)
{
    bool ok = false;
    const double number = sString.trimmed().toDouble(&ok);
    if (!ok || number < -2147483648.0 || number > 2147483647.0)
        return lDefault;
    return qint32(qRound64(number));
}

} // namespace scan
