#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Where the Windows paths of the repaired installation lie on this machine. The repair
// finds the shortcut files through it; the restore puts archived files back only inside
// the folders the installation's drives map to.
class PrefixPaths
{
public:
    virtual ~PrefixPaths();

    // The host path of a Windows path such as "C:\users\me\Desktop\x.lnk"; empty when it
    // maps to no drive.
    virtual QString hostPath(const QString &windowsPath) const = 0;
    // The host folders of the installation's own drives (those inside the prefix; never one
    // that opens the host's root). A restore writes only in these and the folders their
    // user-folder links lead to (DriveFolders).
    virtual QStringList driveRoots() const = 0;
    // The installation's own folder (the Wine prefix), as prefixIdentity() gives it; empty when
    // there is none. Each backup records it, and a restore keeps to the backups made for it.
    virtual QString prefixFolder() const = 0;
};

// A prefix folder however it is named (through a link, with a trailing "/"): its path with
// links resolved, or the cleaned absolute path when it is not there.
QString prefixIdentity(const QString &prefixDir);

// A short name for a prefix that any file name can hold: 16 hexadecimal digits made from its
// identity.
QString prefixKey(const QString &prefixDir);

} // namespace app
