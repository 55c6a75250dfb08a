#include "client/Heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace korinta {

namespace {

constexpr std::uintptr_t kHugePage = 2u << 20;
// Below this, huge pages would hold more than they save.
constexpr std::size_t kManyBytes = 8u << 20;
// The size and alignment of the heap the C library gives a thread of its own.
constexpr std::uintptr_t kThreadHeap = 64u << 20;
constexpr std::size_t kStep = 64u << 20;
// The C library's own top pad and first trim threshold.
constexpr int kDefaultTopPad = 128 << 10;
constexpr int kDefaultTrim = 128 << 10;
constexpr std::size_t kLargeBlock = 32u << 20;
// Above this the tuning costs a long session of edits more memory than it saves at the start
// (measured by bench_client_heap: 1,000,000 entries, about 300 MiB of blocks).
constexpr std::size_t kMostTuned = 100u << 20;

unsigned g_parts = kAllHeapParts;
// Whether the start is tuned: the store is not too large for it.
bool g_tuned = false;
// The trim threshold after the start: twice the largest block a session makes again and again
// (the file's text, a fifth of what the start expects), as the C library's own moving threshold
// would set it.
int g_sessionTrim = kDefaultTrim;

bool Uses(THeapPart Part) { return (g_parts & Part) != 0; }
bool Tunes(THeapPart Part) { return g_tuned && Uses(Part); }

// The ranges asked for huge pages; the main heap's range ends at the heap's top.
std::mutex g_hugeMutex;
std::uintptr_t g_mainHeapLow = 0;
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> g_hugeRanges;

std::pair<std::uintptr_t, std::uintptr_t> HugeAligned(std::uintptr_t From, std::uintptr_t To) {
  return {(From + kHugePage - 1) & ~(kHugePage - 1), To & ~(kHugePage - 1)};
}

void AskHugePages(std::uintptr_t From, std::uintptr_t To) {
  const auto [from, to] = HugeAligned(From, To);
  if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
  std::lock_guard<std::mutex> lock(g_hugeMutex);
  g_hugeRanges.emplace_back(from, to);
}

}  // namespace

void SetHeapParts(unsigned Parts) { g_parts = Parts; }

const char* const* HeapPartNames(size_t& Count) {
  static const char* const names[] = {"mmap", "steps", "huge", "release"};
  Count = std::size(names);
  return names;
}

void PrepareMainHeap(std::size_t Expected) {
  g_tuned = Expected <= kMostTuned;
  if (!g_tuned) return;
  g_sessionTrim = static_cast<int>(std::clamp<std::size_t>(Expected / 5, g_sessionTrim, 2 * kLargeBlock));
  if (Tunes(hpLargeBlocksInHeap)) mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
  if (Tunes(hpLargeSteps)) {
    mallopt(M_TOP_PAD, static_cast<int>(kStep));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
  }
  if (Expected < kManyBytes || !Tunes(hpHugePages)) return;
  const auto low = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* volatile grow = std::malloc(1 << 20);  // the heap grows by a step now
  std::free(grow);
  AskHugePages(low, reinterpret_cast<std::uintptr_t>(sbrk(0)));
  g_mainHeapLow = low;
}

void PrepareThreadHeap(std::size_t Expected) {
  if (Expected < kManyBytes || !Tunes(hpHugePages)) return;
  void* volatile block = std::malloc(64);
  const auto heap = reinterpret_cast<std::uintptr_t>(block) & ~(kThreadHeap - 1);
  std::free(block);
  AskHugePages(heap, heap + kThreadHeap);
}

void EndStartHeap() {
  if (Tunes(hpLargeSteps)) {
    mallopt(M_TOP_PAD, kDefaultTopPad);
    mallopt(M_TRIM_THRESHOLD, g_sessionTrim);
  }
  {
    std::lock_guard<std::mutex> lock(g_hugeMutex);
    if (g_mainHeapLow) g_hugeRanges.push_back(HugeAligned(g_mainHeapLow, reinterpret_cast<std::uintptr_t>(sbrk(0))));
    for (const auto& [from, to] : g_hugeRanges)
      if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_NOHUGEPAGE);
    g_hugeRanges.clear();
    g_mainHeapLow = 0;
  }
  if (Uses(hpReleaseAfterStart)) malloc_trim(0);
}

}  // namespace korinta
