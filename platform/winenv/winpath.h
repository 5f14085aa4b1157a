#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace winenv {

// A Windows path taken apart the way Win32 reads it, before any disk is asked.
struct WinPath
{
    enum class Kind {
        Drive,   // X:\ followed by components
        Host,    // \??\unix\...: a host path written in Windows form
        Unknown, // UNC, device, relative, unexpanded variable...: cannot be judged
    };

    Kind kind = Kind::Unknown;
    QChar drive;               // upper case, for Kind::Drive
    QStringList components;    // "." and ".." resolved, empty ones dropped
    bool mustBeFolder = false; // written with a trailing separator

    // Parses a path. "/" and "\" both separate; "\\?\" and "\??\" are
    // stripped; trailing blanks and dots of the last component are dropped.
    static WinPath parse(const QString &path);

    bool hasWildcard() const; // "*" or "?" in the last component
    QString toString() const; // X:\a\b, or /host/path for Kind::Host
};

// DOS-style name match, ignoring case: "*" any run, "?" one character (or
// none at the end of the name or before its dot), "*.*" everything, and a
// trailing "." names without an extension.
bool matchesDosPattern(const QString &name, const QString &pattern);

} // namespace winenv
