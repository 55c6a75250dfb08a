#include "client/Heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace korinta {

namespace {

constexpr std::uintptr_t kHugePage = 2u << 20;
// Below this, huge pages would hold more than they save.
constexpr std::size_t kManyBytes = 8u << 20;
// The size and alignment of the heap the C library gives a thread of its own.
constexpr std::uintptr_t kThreadHeap = 64u << 20;

unsigned g_parts = kAllHeapParts;

bool Uses(THeapPart Part) { return (g_parts & Part) != 0; }

void AskHugePages(std::uintptr_t From, std::uintptr_t To) {
  From = (From + kHugePage - 1) & ~(kHugePage - 1);
  To &= ~(kHugePage - 1);
  if (To > From) madvise(reinterpret_cast<void*>(From), To - From, MADV_HUGEPAGE);
}

}  // namespace

void SetHeapParts(unsigned Parts) { g_parts = Parts; }

const char* const* HeapPartNames(size_t& Count) {
  static const char* const names[] = {"mmap", "steps", "trim", "huge", "release"};
  Count = std::size(names);
  return names;
}

void PrepareMainHeap(std::size_t Expected) {
  constexpr std::size_t kStep = 64u << 20;
  if (Uses(hpLargeBlocksInHeap)) mallopt(M_MMAP_THRESHOLD, 32 << 20);
  if (Uses(hpLargeSteps)) mallopt(M_TOP_PAD, static_cast<int>(kStep));
  if (Uses(hpHighTrim)) mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
  const auto low = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* volatile grow = std::malloc(1 << 20);  // the heap grows by a step now
  std::free(grow);
  if (Expected >= kManyBytes && Uses(hpHugePages)) AskHugePages(low, reinterpret_cast<std::uintptr_t>(sbrk(0)));
}

void PrepareThreadHeap(std::size_t Expected) {
  if (Expected < kManyBytes || !Uses(hpHugePages)) return;
  void* volatile block = std::malloc(64);
  const auto heap = reinterpret_cast<std::uintptr_t>(block) & ~(kThreadHeap - 1);
  std::free(block);
  AskHugePages(heap, heap + kThreadHeap);
}

void ReleaseFreeHeap() {
  if (Uses(hpReleaseAfterStart)) malloc_trim(0);
}

}  // namespace korinta
