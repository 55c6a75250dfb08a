#pragma once
// The heap a large store is made in at the start: its lines, their rules and list lines are many
// small blocks. The start is tuned for making them fast; after it the heap works as by default,
// so that a long session of edits holds no more than it would without the tuning.

#include <cstddef>

namespace korinta {

// The parts of the start's tuning, each of which can be left out to measure what it does
// (bench/client/HeapBench.cpp); the program uses them all.
enum THeapPart : unsigned {
  hpLargeBlocksInHeap = 1,  // blocks up to 32 MiB come from the heap, not from mappings of their own
  hpLargeSteps = 2,         // during the start the main heap grows by 64 MiB at a time and keeps
                            // up to 128 MiB freed at its top
  hpHugePages = 4,          // huge pages for the heaps the start makes a large store in
  hpReleaseAfterStart = 8,  // what the start freed is given back
};
constexpr unsigned kAllHeapParts = 15;
// The parts used from now on (before PrepareMainHeap).
void SetHeapParts(unsigned Parts);
// The names of the parts, in the order of their bits: "mmap", "steps", "huge", "release".
const char* const* HeapPartNames(size_t& Count);

// The heap of the main thread for a start that will make Expected bytes of blocks: it grows in
// large steps, large blocks come from it too and, when Expected is many bytes, it asks for huge
// pages, so that filling it takes few page faults. Call once, first thing in main.
void PrepareMainHeap(std::size_t Expected);
// The request for huge pages for the heap of the calling thread (a thread of its own has a heap
// of its own), before it makes Expected bytes of blocks for the start.
void PrepareThreadHeap(std::size_t Expected);
// Ends the start's tuning once the windows stand: the heaps grow and shrink by the default steps
// and ask for no more huge pages from now on, and what the start freed is given back.
void EndStartHeap();

}  // namespace korinta
