// Korinta: the office calendar.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"

namespace {

// A store is many small blocks (its lines, their rules and list lines), made at start. The heap
// grows in large steps and asks for huge pages, so that filling it takes few page faults; large
// blocks come from the heap too, so that they share those pages.
void PrepareHeap() {
  constexpr std::size_t kStep = 64u << 20, kHugePage = 2u << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
  const auto low = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* volatile grow = std::malloc(1 << 20);  // the heap grows by a step now
  std::free(grow);
  const std::uintptr_t from = (low + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareHeap();
  TApplication application(argc, argv);
  try {
    korinta::RegisterClientClasses();
    Application->Initialize();
    Application->SetTitle("Korinta！"_sj);
    Application->CreateForm(korinta::Form1);
    Application->CreateForm(korinta::Form2);
    Application->CreateForm(korinta::Form3);
    Application->CreateForm(korinta::Form4);
    Application->CreateForm(korinta::Form5);
    malloc_trim(0);  // what the start-up's loading freed goes back to the system
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  return 0;
}
