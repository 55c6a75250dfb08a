// The client's heap, side by side with and without each part of its tuning (client/Heap.h):
// one client per run of this program, on a store of --entries entries in the written shape.
//   start         the start as the program makes it (the store read ahead while the five windows
//                 are made, the heap given back, the main window shown): its time to the shown
//                 window, and the resident memory once the list is measured
//   edit session  then --edits adds and as many deletes through the entry dialog and the list's
//                 delete command, in local mode (each saves the store): the time of one add and
//                 delete, and the resident memory after them
// --heap names the parts used: "all" (the default), "none", "all-<part>" or parts joined by ",";
// --heap=list prints the parts. scripts/heap-bench.sh runs it for each and prints the table.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/client/ClientBenchSupport.h"
#include "bench/support/RelayClients.h"
#include "client/Heap.h"
#include "client/ScheduleStore.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/DateTime.h"

namespace {

using namespace korinta;
using namespace client_bench;

double ResidentMiB() { return ResidentKiB() / 1024.0; }

double MsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

void Settle() {
  relay_bench::SpinUntil([] {
    QCoreApplication::processEvents();
    return !Form1->ListBox1->MeasuringPending();
  });
}

// The dialog's apply of entry I of the session: its day and text vary, as a user's do.
void ApplyEntry(int I) {
  Form2->Button2->SetEnabled(true);
  Form2->ComboBox1->SetText(Utf8ToSjis(kNames[I % 8]));
  Form2->Edit1->SetText(Utf8ToSjis(kTexts[(I / 8) % 8]) + IntToStr(I));
  Form2->DateTimePicker1->SetDate(EncodeDate(static_cast<Word>(2000 + I % 10), static_cast<Word>(1 + I % 12),
                                             static_cast<Word>(1 + I % 28)));
  Form2->Button1Click(Form2->Button1);
}

// A client started on a store of Entries entries, then Edits adds and deletes.
void StartAndEditSession(benchmark::State& state, int Entries, int Edits) {
  Folder folder(Entries);
  RegisterClientClasses();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ReadScheduleStoreAhead();
    AllowSortingScheduleStoreAhead();
    MakeWindows();
    EndStartHeap();
    Form1->Show();
    QCoreApplication::processEvents();
    state.counters["start_ms"] = MsSince(start);
    if (!ScheduleStoreWasReadAhead()) state.SkipWithError("the store was not read ahead");
    Settle();
    state.counters["start_MiB"] = ResidentMiB();

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < Edits; ++i) {
      ApplyEntry(i);
      // A line a little further on each time.
      const int count = Form1->ListBox1->Items()->Count();
      Form1->ListBox1->SetItemIndex(static_cast<int>((static_cast<long long>(i) * 7919) % count));
      Form1->Delete1Click(Form1->Delete1);
      if (i % 64 == 0) QCoreApplication::processEvents();
    }
    Settle();
    state.counters["edit_ms"] = Edits ? MsSince(start) / Edits : 0;
    state.counters["edits_MiB"] = ResidentMiB();
    FreeWindows();
  }
}

// Removes the flag Name= from the arguments; its value, or Default.
std::string TakeFlag(int& argc, char** argv, const char* Name, const char* Default) {
  const size_t n = std::strlen(Name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], Name, n) == 0 && argv[i][n] == '=') {
      std::string value = argv[i] + n + 1;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return value;
    }
  return Default;
}

// The parts named by Text: "all", "none", "all-<part>" or parts joined by ","; false for a name
// that is none.
bool ParseHeapParts(const std::string& Text, unsigned& Parts) {
  size_t count;
  const char* const* names = HeapPartNames(count);
  auto bitOf = [&](const std::string& Name) -> unsigned {
    for (size_t i = 0; i < count; ++i)
      if (Name == names[i]) return 1u << i;
    return 0;
  };
  if (Text == "all" || Text == "none") {
    Parts = Text == "all" ? kAllHeapParts : 0;
    return true;
  }
  if (Text.rfind("all-", 0) == 0) {
    Parts = kAllHeapParts & ~bitOf(Text.substr(4));
    return Parts != kAllHeapParts;
  }
  Parts = 0;
  for (size_t from = 0; from <= Text.size();) {
    const size_t comma = std::min(Text.find(',', from), Text.size());
    const unsigned bit = bitOf(Text.substr(from, comma - from));
    if (!bit) return false;
    Parts |= bit;
    from = comma + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parts = TakeFlag(argc, argv, "--heap", "all");
  const int entries = std::stoi(TakeFlag(argc, argv, "--entries", "100000"));
  const int edits = std::stoi(TakeFlag(argc, argv, "--edits", "3000"));
  if (parts == "list") {
    size_t count;
    const char* const* names = HeapPartNames(count);
    for (size_t i = 0; i < count; ++i) std::printf("%s\n", names[i]);
    return 0;
  }
  unsigned used;
  if (!ParseHeapParts(parts, used)) {
    std::fprintf(stderr, "--heap=%s: not a list of heap parts\n", parts.c_str());
    return 2;
  }
  // The heap is prepared first, as the program's main does, for the store this run makes.
  SetHeapParts(used);
  PrepareMainHeap(StoreHeapBytes(StoreText(entries).size()));
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TApplication application;
  SetMessageBoxHook([](const TMessageBoxRequest& Box) {
    std::fprintf(stderr, "[message box] %s\n", SjisToUtf8(Box.Text).c_str());
    return mrOk;
  });
  benchmark::RegisterBenchmark(("BM_StartAndEditSession/heap:" + parts + "/" + std::to_string(entries) + "/edits:" +
                                std::to_string(edits))
                                   .c_str(),
                               [entries, edits](benchmark::State& state) { StartAndEditSession(state, entries, edits); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
