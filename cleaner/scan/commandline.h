#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace scan {

// The textual rules that cut a command line (a start-up entry or an uninstall value) down
// to the path or paths it names. Each rule hands every candidate it forms to report, in
// order; the caller decides whether the candidate is missing. A rule that fails on its
// text (a ":\" at the very start) is logged under its own label and ends; candidates
// handed on before that stay handed on.
//
// systemDirectory is the system folder without a trailing "\" (C:\windows\system32).

using CandidateReport = std::function<void(const QString &candidate)>;

// Which rule an uninstall value gets, chosen by its name: UninstallString and UninstallPath
// get CheckUninstallString, QuietUninstallString its own rule, InstallSource, ModifyPath
// and DisplayIcon get CheckInstallSource; any other name is not checked.
void CheckUninstallFilePath(const QString &valueName, const QString &value, const QString &systemDirectory,
                            const CandidateReport &report);

void CheckInstallSource(const QString &value, const QString &systemDirectory, const CandidateReport &report);
void CheckUninstallString(const QString &value, const QString &systemDirectory, const CandidateReport &report);
void CheckUninstallStringValue(const QString &value, const CandidateReport &report);
void CheckQuietUninstallString(const QString &value, const QString &systemDirectory, const CandidateReport &report);
void RegistryValueCheck(const QString &candidate, const QString &systemDirectory, const CandidateReport &report);

// The candidates the section's rule forms from one value, in order: the start-up
// section checks every value as a command line, the uninstall section by value name.
QStringList commandLineCandidates(const QString &section, const QString &valueName, const QString &value,
                                  const QString &systemDirectory);

// The prefixes of a candidate that end before one of its blanks, longest first, without
// trailing blanks and without repeats. A command line such as
// C:\Program Files\App 1.0\uninst.exe -x names the program as one of these.
QStringList blankPrefixes(const QString &candidate);

} // namespace scan
