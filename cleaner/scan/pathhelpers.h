#pragma once

#include <QString>

namespace scan {

// Text helpers every check of the scan shares; the repair, the options and the start-up
// manager use some of them too. All comparisons ignore case.

// The pieces of Windows paths the checks look for.
inline const QString kBackslash = QStringLiteral("\\");
inline const QString kDot = QStringLiteral(".");
inline const QString kDriveRoot = QStringLiteral(":\\");

// Empty for an empty or all-blank text; otherwise the text ending in exactly one added "\".
QString GetPathWithSlash(const QString &text);

// name in folder: GetPathWithSlash(folder) followed by name.
QString PathInFolder(const QString &folder, const QString &name);

// Lower-case text after the last "." of the last path component; empty when there is none.
QString GetFileExtension(const QString &path);

// Drops leading double quotes, carriage returns and blanks, and trailing double quotes,
// line feeds and blanks.
QString RemoveEnter(const QString &text);

// Cuts a command line at its first "/" or, winning over that, its first ","; keeps the text
// unchanged when the cut would leave nothing.
QString RemoveBackSlashandComma(const QString &text);

// The text after the first "%Systemroot%", else after the first "%ProgramFiles%"; empty when
// neither occurs.
QString CheckSystemRootDirectory(const QString &text);

// The text after the first "%commonprogramfiles%"; empty when it does not occur.
QString CheckCommonProgramFilesPath(const QString &text);

} // namespace scan
