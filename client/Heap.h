#pragma once
// The heap a large store is made in: its lines, their rules and list lines are many small
// blocks, made at start.

#include <cstddef>

namespace korinta {

// The parts of the heap's tuning, each of which can be left out to measure what it does
// (bench/client/HeapBench.cpp); the program uses them all.
enum THeapPart : unsigned {
  hpLargeBlocksInHeap = 1,  // blocks up to 32 MiB come from the heap, not from mappings of their own
  hpLargeSteps = 2,         // the main heap grows by 64 MiB at a time
  hpHighTrim = 4,           // freed room at the heap's top is kept up to 128 MiB
  hpHugePages = 8,          // huge pages for the heaps a large store is made in
  hpReleaseAfterStart = 16, // what the start freed is given back
};
constexpr unsigned kAllHeapParts = 31;
// The parts used from now on (before PrepareMainHeap).
void SetHeapParts(unsigned Parts);
// The names of the parts, in the order of their bits: "mmap", "steps", "trim", "huge", "release".
const char* const* HeapPartNames(size_t& Count);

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
