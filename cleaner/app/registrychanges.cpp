/*
 * Holds the RegistryChanges destructor and rootHandle(), which parses a MainKey text into one of
 * the three root handles it accepts.
 */
#include "cleaner/app/registrychanges.h"

namespace app {

RegistryChanges::~RegistryChanges() = default;

std::optional<qint32> rootHandle(const QString &mainKey)
{
    bool ok = false;
    const qint64 n = mainKey.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const qint32 handle = static_cast<qint32>(static_cast<quint32>(n));
    // Either 32-bit reading is accepted: -2147483646 and 2147483650 both give 0x80000002.
    if (n != handle && n != static_cast<qint64>(static_cast<quint32>(handle)))
        return std::nullopt;
    if (static_cast<quint32>(handle) < 0x80000000u || static_cast<quint32>(handle) > 0x80000002u)
        return std::nullopt;
    return handle;
}

} // namespace app
