// The client with a store of 1,000, 10,000 and 100,000 entries, each figure beside its floor in
// the same program, on both kinds of store (the second argument: 0 every entry in the written
// shape, 1 one in a hundred with a one-digit month and day):
//   floor                one sorted insert into a vector of the lines + one whole-file write
//                        (temporary file, fsync, rename; the folder flushed too for the relay)
//   add, modify, delete  through the entry dialog's apply and the list commands, local mode (the
//                        add also with the calendars on the entry's day)
//   relayed add          a peer's send through the real Korinhub until "yotei.dat" is replaced
//   navigation           next month, week and day against the same on an empty store (Arg 0)
//   monthly render       the monthly calendar drawn once into its bitmap
// Start-up and memory are measured on the built program by scripts/startup-bench.sh.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/client/ClientBenchSupport.h"
#include "bench/support/RelayClients.h"
#include "client/ScheduleStore.h"
#include "platform/rtl/DateTime.h"
#include "server/Unit1.h"

namespace {

using namespace korinta;
using namespace client_bench;

const int kSizes[] = {1000, 10000, 100000};

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes)
    for (int kind : {0, 1}) b->Args({n, kind});
  b->Unit(benchmark::kMillisecond);
}

TStoreKind KindOf(const benchmark::State& state) { return state.range(1) ? TStoreKind::Mixed : TStoreKind::Written; }

// The shown client once its list has been measured (the list is measured while the event loop
// is idle after the start), so that the runs time only themselves.
void Settle() {
  relay_bench::SpinUntil([] {
    QCoreApplication::processEvents();
    return !Form1->ListBox1->MeasuringPending();
  });
}

// What the untimed steps left for the event loop (the list's layout and paint), done before the
// next timed step.
void DrainEvents() {
  for (int i = 0; i < 8; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// ---- floors

// The lines of a store in memory, sorted, and its file written whole after each insert.
class FloorStore {
 public:
  FloorStore(int Count, TStoreKind Kind) : FPath(FDir.path().toStdString() + "/yotei.dat") {
    const std::string text = StoreText(Count, Kind);
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      FLines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    FSorted = FLines;
    std::sort(FSorted.begin(), FSorted.end());
  }

  void InsertAndWrite(const std::string& Line, bool FlushFolder) {
    FSorted.insert(std::upper_bound(FSorted.begin(), FSorted.end(), Line), Line);
    FLines.push_back(Line);
    std::string text;
    for (const std::string& l : FLines) {
      text += l;
      text += "\r\n";
    }
    const std::string tmp = FPath + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0)
      std::abort();
    ::close(fd);
    if (::rename(tmp.c_str(), FPath.c_str()) != 0) std::abort();
    if (FlushFolder) {
      const int dir = ::open(FDir.path().toStdString().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::fsync(dir);
      ::close(dir);
    }
  }

 private:
  QTemporaryDir FDir;
  std::string FPath;
  std::vector<std::string> FLines, FSorted;
};

void BM_Floor_InsertAndWrite(benchmark::State& state) {
  FloorStore store(static_cast<int>(state.range(0)), KindOf(state));
  const std::string line = Utf8ToSjis("2004,2004,06,15,,,[山田年休]");
  for (auto _ : state) store.InsertAndWrite(line, false);
}
BENCHMARK(BM_Floor_InsertAndWrite)->Apply(Sizes);

void BM_Floor_InsertWriteAndFlushFolder(benchmark::State& state) {
  FloorStore store(static_cast<int>(state.range(0)), KindOf(state));
  const std::string line = Utf8ToSjis("2004,2004,06,15,,,[山田年休]");
  for (auto _ : state) store.InsertAndWrite(line, true);
}
BENCHMARK(BM_Floor_InsertWriteAndFlushFolder)->Apply(Sizes);

// ---- the entry dialog and the list commands, local mode

// The entry dialog's apply of a new entry for 2004-06-15.
void ApplyNewEntry() {
  Form2->Button2->SetEnabled(true);
  Form2->ComboBox1->SetText(Utf8ToSjis("山田"));
  Form2->Edit1->SetText(Utf8ToSjis("年休"));
  Form2->DateTimePicker1->SetDate(EncodeDate(2004, 6, 15));
  Form2->Button1Click(Form2->Button1);
}

void BM_AddViaDialog(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)), KindOf(state));
  Settle();
  // Each run adds one more entry: the store grows by the number of runs, a small part of it.
  for (auto _ : state) ApplyNewEntry();
  state.counters["entries"] = Form1->MonthlyCalendar1->SpecialDayList()->Count();
}
BENCHMARK(BM_AddViaDialog)->Apply(Sizes);

// The same with the calendars on the entry's day, as after a double click on it: the monthly and
// weekly calendars draw their pictures again (the daily one too, though hidden). The entry is
// taken out again untimed, so that the day keeps its names.
void BM_AddViaDialogOnShownDay(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)), KindOf(state));
  Settle();
  Form1->MonthlyCalendar1->SetDate(2004, 6, 15);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    ApplyNewEntry();
    state.PauseTiming();
    RemoveStoredEntry(Utf8ToSjis("2004,2004,06,15,,,[山田年休]"));
    DrainEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddViaDialogOnShownDay)->Apply(Sizes);

// The list line in the middle of the list, selected.
// The first line from the middle on that names its entry as the program writes it (a line of
// another shape names no entry the delete and modify commands find).
void SelectMiddle() {
  TStrings* items = Form1->ListBox1->Items();
  int i = items->Count() / 2;
  while (i + 1 < items->Count() && FindScheduleEntryExactFirst(ParseScheduleListLine(items->Get(i)).EntryLine) < 0) ++i;
  Form1->ListBox1->SetItemIndex(i);
  DrainEvents();
}

void BM_DeleteViaCommand(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)), KindOf(state));
  Settle();
  for (auto _ : state) {
    state.PauseTiming();
    SelectMiddle();
    const AnsiString entry = ParseScheduleListLine(Form1->ListBox1->Items()->Get(Form1->ListBox1->ItemIndex())).EntryLine;
    state.ResumeTiming();
    Form1->Delete1Click(Form1->Delete1);
    state.PauseTiming();
    AddScheduleEntry(entry);  // the store keeps its size
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteViaCommand)->Apply(Sizes);

// Timed as the add: from the dialog's apply until the list, the calendars and the file are
// updated. The modify command opens the real dialog and the apply runs inside its modal loop; the
// opening and the closing of the dialog are not timed.
void BM_ModifyViaDialog(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)), KindOf(state));
  Settle();
  for (auto _ : state) {
    state.PauseTiming();
    SelectMiddle();
    QTimer::singleShot(0, [&state] {
      state.ResumeTiming();
      Form2->Button1Click(Form2->Button1);
      state.PauseTiming();
    });
    Form1->U1Click(Form1->U1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModifyViaDialog)->Apply(Sizes);

// ---- relayed add through the real Korinhub

// What tells one file written at a path from the next (a freed file's number comes back).
std::string FileIdentity(const AnsiString& Path) {
  struct stat st;
  if (::stat(ToSystemPath(Path).c_str(), &st) != 0) return {};
  return std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

void BM_RelayedAddThroughKorinhub(benchmark::State& state) {
  RegisterClientClasses();
  korinhub::RegisterServerClasses();
  SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
  auto* hub = new korinhub::TForm1(nullptr);
  hub->AfterConstruction();
  hub->HiddenOnce = true;
  hub->Edit1->SetText("0");
  hub->Show();
  relay_bench::SpinUntil([&] { return hub->TCPServer1->SocketState() == ssListening; });
  const AnsiString port = hub->TCPServer1->LocalPort(hub->TCPServer1->SocketHandle());
  {
    Folder folder(static_cast<int>(state.range(0)), KindOf(state));
    SaveFileBytes(JoinPath(ProgramFolder(), "Korinta.ini"), "[NetWork]\r\nServer=127.0.0.1\r\nPort=" + port + "\r\n");
    MakeWindows();
    Form1->Show();
    const bool loggedIn = relay_bench::SpinUntil(
        [] { return Form1->StatusBar1->Panels()->Items(0)->Text().find("ログインしました"_sj) != AnsiString::npos; });
    TTCPClient peer(nullptr);
    peer.SetHost("127.0.0.1");
    peer.SetPort(port);
    bool connected = false;
    peer.OnConnect = [&](TObject*, TSocket) { connected = true; };
    peer.OnData = [&](TObject*, TSocket) { peer.ReceiveText(); };
    peer.Connect();
    relay_bench::SpinUntil([&] { return connected && hub->TCPServer1->Clients().Count() == 2; });
    if (!loggedIn || !connected) state.SkipWithError("no connection");
    Settle();
    const AnsiString file = ScheduleFilePath();
    const AnsiString add = Utf8ToSjis("1,,2004,2004,06,15,,,[山田年休]");
    for (auto _ : state) {
      const std::string before = FileIdentity(file);
      peer.SendText(add);
      if (!relay_bench::SpinUntil([&] { return FileIdentity(file) != before; })) {
        state.SkipWithError("no save");
        break;
      }
      state.PauseTiming();
      // The sender's address comes after the add and saves once more.
      const std::string added = FileIdentity(file);
      relay_bench::SpinUntil([&] { return FileIdentity(file) != added; });
      state.ResumeTiming();
    }
    state.counters["entries"] = Form1->MonthlyCalendar1->SpecialDayList()->Count();
    peer.Disconnect();
    FreeWindows();
  }
  hub->Free();
  QCoreApplication::processEvents();
}
BENCHMARK(BM_RelayedAddThroughKorinhub)->Apply(Sizes)->UseRealTime();

// ---- navigation and rendering; 0 entries is the floor (the same on an empty store)

void NavSizes(benchmark::internal::Benchmark* b) {
  b->Args({0, 0});
  Sizes(b);
}

// The calendars on a day of the stored years.
void InStoredYears() {
  Form1->MonthlyCalendar1->SetDate(2005, 6, 15);
  QCoreApplication::processEvents();
}

// Forward and back in turn, so that every run stays in the stored years.
template <class Forward, class Back>
void BackAndForth(benchmark::State& state, Forward forward, Back back) {
  ShownClient client(static_cast<int>(state.range(0)), KindOf(state));
  Settle();
  InStoredYears();
  int i = 0;
  for (auto _ : state) {
    if (i++ % 2 == 0)
      forward();
    else
      back();
  }
}

void BM_NextMonth(benchmark::State& state) {
  BackAndForth(state, [] { Form1->Button5Click(Form1->Button5); }, [] { Form1->Button1Click(Form1->Button1); });
}
BENCHMARK(BM_NextMonth)->Apply(NavSizes);

void BM_NextWeek(benchmark::State& state) {
  BackAndForth(state, [] { Form1->WeeklyCalendar1->NextWeek(); }, [] { Form1->WeeklyCalendar1->PrevWeek(); });
}
BENCHMARK(BM_NextWeek)->Apply(NavSizes);

void BM_NextDay(benchmark::State& state) {
  BackAndForth(state, [] { Form1->Button4Click(Form1->Button4); }, [] { Form1->Button2Click(Form1->Button2); });
}
BENCHMARK(BM_NextDay)->Apply(NavSizes);

void BM_MonthlyRender(benchmark::State& state) {
  ShownClient client(static_cast<int>(state.range(0)), KindOf(state));
  Settle();
  InStoredYears();
  for (auto _ : state) Form1->MonthlyCalendar1->RenderBitmap();
}
BENCHMARK(BM_MonthlyRender)->Apply(NavSizes);

}  // namespace
