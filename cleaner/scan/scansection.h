#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace scan {

// One row of the hidden section list `lvwRegistryvaluesScan`: a registry area or a drive
// that a scan walks, with the texts the scan sets on it.
struct ScanSection
{
    QString name;        // "Registry Section" column; the Section of every record it yields
    QString status;      // "", "Scanning", "Finished", "FINISHED"
    QString problems;    // "", or "<n> Registry Problems"
    QString threatLevel; // "High", "Medium", "Low"
    bool checked = true;

    bool operator==(const ScanSection &other) const = default;
};

// The thirteen registry sections, in the order both scan modes create them.
QList<ScanSection> ScanSectionTable();

// "Windows Shortcuts(Drive C:)": the deep scan's section of one fixed drive.
QString shortcutSectionName(QChar driveLetter);

// "<n> Registry Problems".
QString problemsText(qint64 count);

// Section names the dispatcher and the driver compare against (exactly).
namespace SectionName {
inline constexpr char RegistryIntegrity[] = "Registry Integrity";
inline constexpr char ActiveX[] = "ActiveX \\ COM";
inline constexpr char ActiveXSubsections[] = "ActiveX \\ COM Subsections";
inline constexpr char FileExtensions[] = "File Extensions";
inline constexpr char ApplicationPaths[] = "Application Paths";
inline constexpr char DeviceDrivers[] = "Device Drivers";
inline constexpr char WindowsFonts[] = "Windows Fonts";
inline constexpr char HelpFiles[] = "Help Files";
inline constexpr char MicrosoftShared[] = "Microsoft Shared";
inline constexpr char WindowsStartup[] = "Windows Startup";
inline constexpr char UninstallSection[] = "Uninstall Section";
inline constexpr char VxDSection[] = "VxD Section";
inline constexpr char MsDosShortcuts[] = "MS-Dos Shortcuts";
} // namespace SectionName

} // namespace scan
