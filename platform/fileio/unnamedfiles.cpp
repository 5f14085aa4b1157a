/*
 * Keeps one process-wide switch, on at start; relaxed order suffices since nothing else is
 * published with it.
 */
#include "platform/fileio/unnamedfiles.h"

#include <atomic>

namespace fileio {

namespace {
std::atomic<bool> allowed{true};
}

bool unnamedFilesAllowed()
{
    return allowed.load(std::memory_order_relaxed);
}

void setUnnamedFilesAllowed(bool value)
{
    allowed.store(value, std::memory_order_relaxed);
}

} // namespace fileio
