#pragma once

namespace core {

// One heap for every thread of the process. By default the C library gives each worker thread a
// heap of its own, and the free space at the end of those heaps is never given back to the
// system; picture decoders on worker threads then leave hundreds of megabytes held after a look
// through a folder of photos. With one heap, releaseFreedMemory() reaches all that was freed.
// Call it first thing in main, before any thread starts.
void useOneHeap();

// Gives the memory freed so far back to the system.
void releaseFreedMemory();

} // namespace core
