/*
 * Reads a shortcut target from bytes held in memory.
 */
#include "cleaner/scan/scanenvironment.h"

#include "platform/shelllink/shelllink.h"

namespace scan {

QString ScanEnvironment::shortcutTargetOf(const QByteArray &bytes)
{
    // Parses the bytes with the shell-link reader and returns the target path it finds.
    return shelllink::ShellLink::fromBytes(bytes).targetPath();
}

} // namespace scan
