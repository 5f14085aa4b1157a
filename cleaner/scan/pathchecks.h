#pragma once

#include "cleaner/scan/registryroot.h"
#include "cleaner/scan/scancontext.h"

namespace scan {

// What a check is given about one registry value. path is the text the check turns into a
// file path (the value's data, or for some keys its name); it is the only one a check changes.
struct CheckArgs
{
    registry::RegRoot root = registry::RegRoot::LocalMachine;
    QString valueName;
    QString path;
    QString section;
    QString keyPath;
};

// Picks the file check of the value's section (compared exactly) and runs it.
void CheckPathExistinDirectory(ScanContext &context, const QString &valueText, const QString &section,
                               const QString &valueName, registry::RegRoot root, const QString &keyPath);

// The checks; each appends a ProblemRecord for every path it forms that is missing.
void CheckRegistryIntegrity(ScanContext &context, CheckArgs args);
void CheckOpenWithList(ScanContext &context, CheckArgs args);
void CheckRegistryActiveXComponent(ScanContext &context, CheckArgs args);
void CheckAllSystemdirectory(ScanContext &context, CheckArgs args);
void CheckApplicationPath(ScanContext &context, CheckArgs args);
void CheckWindowsFontpath(ScanContext &context, CheckArgs args);
void CheckHelpFilesPath(ScanContext &context, CheckArgs args);
void CheckMicrosoftSharedPath(ScanContext &context, CheckArgs args);
void CheckVirtualDeviceSection(ScanContext &context, CheckArgs args);
void CheckCommandLine(ScanContext &context, CheckArgs args); // start-up and uninstall values

// True unless the path is known to be missing.
bool PathExists(ScanContext &context, const QString &windowsPath);

// Appends the record of a value whose path (as given) is missing.
void AddProblemRecord(ScanContext &context, const CheckArgs &args, const QString &text);

// A registry text that is a URL: file: URLs give their Windows path, other URLs are no path
// at all (nullopt). Any other text is returned unchanged.
std::optional<QString> pathOfUrl(const QString &text);

} // namespace scan
