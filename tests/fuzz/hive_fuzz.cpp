// Hive files round trip: an untouched hive is written back byte for byte, and a hive written
// anew reads back to the same file.
#include "platform/registry/hivefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace registry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HiveFile hive;
    hive.parse(bytes, QStringLiteral("fuzz.reg"));
    if (hive.toBytes() != bytes)
        std::abort();
    const QByteArray regenerated = hive.toRegeneratedBytes();
    HiveFile again;
    again.parse(regenerated, QStringLiteral("fuzz.reg"));
    if (again.toRegeneratedBytes() != regenerated)
        std::abort();
    return 0;
}
