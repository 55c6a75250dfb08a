#pragma once
// The heap a large store is made in: its lines, their rules and list lines are many small
// blocks, made at start.

#include <cstddef>

namespace korinta {

// The heap of the main thread grows in large steps, and large blocks come from it too. When the
// start will make Expected bytes of blocks or more, and that is many, it asks for huge pages, so
// that filling it takes few page faults. Call once, first thing in main.
void PrepareMainHeap(std::size_t Expected);
// The request for huge pages for the heap of the calling thread (a thread of its own has a heap
// of its own), before it makes Expected bytes of blocks.
void PrepareThreadHeap(std::size_t Expected);
// Gives what the heaps hold freed back to the system.
void ReleaseFreeHeap();

}  // namespace korinta
