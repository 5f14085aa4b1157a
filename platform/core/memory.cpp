#include "platform/core/memory.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace core {

void useOneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // Fixing that threshold also fixes the heap's top at 128 KiB: smaller blocks freed by one
    // photo would then shrink the heap, and the next photo grow it again, each time at the cost
    // of flushing every core's address translations. The top keeps up to 32 MiB now; releaseFreedMemory
    // still gives back all of it.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    // The heap grows 16 MiB at a time: the many threads of a render pass grow it often, and each
    // growth is a system call made while every other thread that allocates waits for the heap.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

} // namespace core
