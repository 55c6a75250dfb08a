// The client with a store of 1,000, 10,000 and 100,000 entries: adding one entry end to end as
// the entry dialog does it in local mode (appended to the monthly list, copied to the weekly and
// daily calendars, the sorted list cleared and refilled, "yotei.dat" saved), and the start-up of
// the five windows up to the first paint of the main window, with the resident memory then.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/client/ClientBenchSupport.h"
#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace korinta;
using namespace client_bench;

// Notes the first paint of a widget.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void ProcessUntil(const bool& Flag) {
  for (int i = 0; i < 1000 && !Flag; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_AddEntry(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)));
  const AnsiString entry = Utf8ToSjis("2004,2004,06,15,,,[山田年休]");
  // Each run adds one more entry: the store grows by the number of runs, a small part of it.
  // The counters split each run into the calendars' and the list's part and the save.
  using Clock = std::chrono::steady_clock;
  double listMs = 0, saveMs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    AddScheduleEntry(entry);
    const Clock::time_point t1 = Clock::now();
    SaveScheduleStore();
    const Clock::time_point t2 = Clock::now();
    listMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    saveMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  state.counters["entries"] = Form1->MonthlyCalendar1->SpecialDayList()->Count();
  state.counters["add_ms"] = benchmark::Counter(listMs, benchmark::Counter::kAvgIterations);
  state.counters["save_ms"] = benchmark::Counter(saveMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AddEntry)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state) {
  RegisterClientClasses();
  SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
  Folder folder(static_cast<int>(state.range(0)));
  long rss = 0;
  for (auto _ : state) {
    MakeWindows();
    PaintWatch watch;
    Form1->HandleNeeded();
    Form1->Handle()->installEventFilter(&watch);
    Form1->Show();
    ProcessUntil(watch.painted);
    if (!watch.painted) state.SkipWithError("the main window did not paint");
    state.PauseTiming();
    rss = ResidentKiB();
    Form1->Handle()->removeEventFilter(&watch);
    FreeWindows();
    state.ResumeTiming();
  }
  state.counters["rss_MiB"] = static_cast<double>(rss) / 1024.0;
}
BENCHMARK(BM_StartUp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
