/*
 * Converts between a registry root and the two texts a problem record keeps for it: the handle as
 * signed decimal and the HKEY_ name.
 */
#include "cleaner/scan/registryroot.h"

using namespace registry;

namespace scan {

QString mainKeyText(RegRoot root)
{
    // The cast through quint32 to qint32 makes handles with the top bit set come out negative, as
    // in the problem list.
    return QString::number(static_cast<qint32>(static_cast<quint32>(root)));
}

QString mainKeyName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegRoot::Users: return QStringLiteral("HKEY_USERS");
    }
    // Any root not listed in the switch, such as a value outside the enum, gets an empty name.
    return QString();
}

bool rootFromMainKey(const QString &text, RegRoot *root)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    const quint32 handle = static_cast<quint32>(number);
    // The text is accepted only if it is the handle in signed or unsigned form; a 64-bit number
    // whose low 32 bits match, such as 2^32 plus the handle, is refused.
    if (number != static_cast<qint32>(handle) && number != static_cast<qint64>(handle))
        return false;
    // Only three roots are matched, so a HKEY_USERS handle has a name but never parses back.
    for (RegRoot candidate : {RegRoot::ClassesRoot, RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        if (static_cast<quint32>(candidate) == handle) {
            *root = candidate;
            return true;
        }
    }
    return false;
}

} // namespace scan
