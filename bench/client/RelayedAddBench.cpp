// The protocol client with a store of 10,000 and 100,000 entries: one relayed add and the
// sender's address after it, applied as they come from the server (the entry appended and
// shared, the sorted list refilled, "yotei.dat" saved after each of the two messages).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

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

void BM_RelayedAddAndOrigin(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)));
  const AnsiString add = Utf8ToSjis("1,1,,2004,2004,06,15,,,[山田年休]");
  const AnsiString origin = "2,192.168.0.5";
  // Each run adds one more entry: the store grows by the number of runs, a small part of it.
  for (auto _ : state) {
    Form1->ApplyServerMessage(add);
    Form1->ApplyServerMessage(origin);
  }
  state.counters["entries"] = Form1->MonthlyCalendar1->SpecialDayList()->Count();
}
BENCHMARK(BM_RelayedAddAndOrigin)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
