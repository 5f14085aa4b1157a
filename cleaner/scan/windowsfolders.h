#pragma once

#include "cleaner/scan/scanenvironment.h"

#include <QString>

namespace scan {

// The folders of the installation as the cleaner names them: Windows form, no trailing "\".
// Empty when they cannot be told.
QString GetWindowsDirectory(ScanEnvironment &environment);
QString GetSystemDirectory(ScanEnvironment &environment);

// "ProgramFilesDir" and "CommonFilesDir" of HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion,
// trimmed of blanks; empty when they cannot be read.
QString GetProgramFilesPath(registry::Registry &registry);
QString GetCommonProgramFilesPath(registry::Registry &registry);

} // namespace scan
