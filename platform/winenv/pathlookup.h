#pragma once

#include "platform/winenv/windrive.h"
#include "platform/winenv/winpath.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace winenv {

// Whether a Windows path names something on the prefix's drives. Only
// Missing is a finding; Unknown means the path could not be judged (a network
// or device path, a drive that is not there, a short name, an access error).
enum class PathState { Exists, Missing, Unknown };

// Looks Windows paths up on the host, ignoring letter case as Windows does.
// Directory listings read for case-insensitive matches are kept until the
// object is dropped, so make one per scan.
class PathLookup
{
public:
    // drives: the prefix's drives; windowsDirectory: as the registry names it
    // (C:\windows); on a 64-bit prefix a path missing under system32 is tried
    // again under syswow64, where 32-bit programs' system files live.
    PathLookup(QList<WinDrive> drives, const QString &windowsDirectory, bool is64Bit);

    // File or folder; wildcards in the last component match DOS-style; a
    // trailing separator asks for a folder. Attributes play no part.
    PathState exists(const QString &windowsPath);

    // The host path a Windows path names: existing components in their real
    // letter case, the rest as written. Empty when it maps to no host path.
    QString hostPath(const QString &windowsPath);

    // The Windows path of a host path on one of the drives (the drive whose
    // folder holds it most closely); empty when no drive holds it.
    QString windowsPath(const QString &hostPath) const;

    void clearCache() { m_listings.clear(); }

private:
    struct Listing
    {
        bool readable = false;
        QStringList names;
        QHash<QString, QString> byFoldedName; // case-folded name -> first entry of that name
    };
    struct Walk
    {
        PathState state = PathState::Unknown;
        QString hostPath;    // as far as it was found
        qsizetype found = 0; // components found
    };

    PathState lookUp(const WinPath &path, QString *host);
    Walk walk(const QString &root, const QStringList &components, bool mustBeFolder, bool wildcard);
    const Listing &listing(const QString &folder);
    const WinDrive *driveFor(QChar letter) const;
    bool underSystem32(const WinPath &path, WinPath &wow) const;

    QList<WinDrive> m_drives;
    WinPath m_system32;
    bool m_is64Bit = false;
    QHash<QString, Listing> m_listings;
};

} // namespace winenv
