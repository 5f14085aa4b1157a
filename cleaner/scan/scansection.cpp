#include "cleaner/scan/scansection.h"

namespace scan {

// Builds the thirteen registry sections in a fixed order. Every row starts checked with an empty
// status and empty problems text, and only the threat level differs from row to row.
QList<ScanSection> ScanSectionTable()
{
    using namespace SectionName;
    const struct
    {
        const char *name;
        const char *threat;
    } rows[] = {
        {RegistryIntegrity, "Medium"}, {ActiveX, "High"},
        {ActiveXSubsections, "High"},  {FileExtensions, "Medium"},
        {ApplicationPaths, "Medium"},  {DeviceDrivers, "Medium"},
        {WindowsFonts, "Medium"},      {HelpFiles, "Low"},
        {MicrosoftShared, "Medium"},   {WindowsStartup, "Medium"},
        {UninstallSection, "Medium"},  {VxDSection, "Medium"},
        {MsDosShortcuts, "Medium"},
    };
    QList<ScanSection> table;
    for (const auto &row : rows)
        table.append({QString::fromLatin1(row.name), QString(), QString(), QString::fromLatin1(row.threat), true});
    return table;
}

QString shortcutSectionName(QChar driveLetter)
{
    // For the letter C this gives "Windows Shortcuts(Drive C:)", which GetAllHardDrives parses
    // back to a drive.
    return QStringLiteral("Windows Shortcuts(Drive ") + driveLetter + QStringLiteral(":)");
}

QString problemsText(qint64 count)
{
    // For a count of 3 this gives "3 Registry Problems".
    return QString::number(count) + QStringLiteral(" Registry Problems");
}

} // namespace scan
