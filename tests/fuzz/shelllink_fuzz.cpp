// The .lnk reader: every offset of a shortcut comes from the file.
#include "platform/shelllink/shelllink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace shelllink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ShellLink link = ShellLink::fromBytes(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    // An unreadable shortcut points nowhere.
    if (!link.isValid() && !link.targetPath().isEmpty())
        std::abort();
    return 0;
}
