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

// Blocks of 1 MiB and more (pictures, a decoder's coefficients) go back to the system as soon as
// they are freed. Left to itself the C library soon keeps blocks of up to 32 MiB in its heaps,
// where freed ones stay resident, and a process that makes many large pictures one after another
// grows far past what it holds at any one time. Free space at the top of the heap is kept up to
// 32 MiB, so that small blocks freed and taken again do not make the heap shrink and grow, and the
// heap grows 16 MiB at a time.
void returnLargeBlocksWhenFreed();

} // namespace core
