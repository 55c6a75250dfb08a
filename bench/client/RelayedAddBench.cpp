// The protocol client with a store of 10,000 and 100,000 entries: one relayed add and the
// sender's address after it, applied as they come from the server (the entry appended and
// shared, the sorted list refilled, "yotei.dat" saved after each of the two messages).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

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

const char* kNames[] = {"山田", "佐藤", "鈴木", "Tanaka", "高橋", "伊藤", "Watanabe", "中村"};
const char* kTexts[] = {"年休", "午前半休", "午後半休", "出張", "午前出張", "午後出張", "会議", "外出"};

// A store of Count entries spread over the years 2000 to 2009, in no particular order.
std::string StoreText(int Count) {
  std::string s;
  unsigned x = 12345;
  for (int i = 0; i < Count; ++i) {
    x = x * 1103515245u + 12345u;
    const int year = 2000 + static_cast<int>((x >> 8) % 10), month = 1 + static_cast<int>((x >> 12) % 12),
              day = 1 + static_cast<int>((x >> 16) % 28);
    char date[32];
    std::snprintf(date, sizeof date, "%d,%d,%02d,%02d,,,", year, year, month, day);
    s += date;
    s += std::string("[") + kNames[(x >> 20) % 8] + kTexts[(x >> 24) % 8] + "]\r\n";
  }
  return Utf8ToSjis(s);
}

// A program folder with a local-mode settings file and a store of Count entries.
class Folder {
 public:
  explicit Folder(int Count) {
    path_ = FromSystemPath(dir_.path().toStdString()) + "/";
    SetProgramFileNameForTesting(path_ + "Korinta");
    SaveFileBytes(path_ + "Korinta.ini", "[NetWork]\r\nLocal=1\r\n");
    SaveFileBytes(path_ + "User.dat", "");
    SaveFileBytes(path_ + "yotei.dat", StoreText(Count));
  }
  ~Folder() { SetProgramFileNameForTesting(AnsiString()); }

 private:
  QTemporaryDir dir_;
  AnsiString path_;
};

template <class T>
void Make(T*& Reference) {
  T* form = new T(nullptr);
  Reference = form;
  form->AfterConstruction();
}

void MakeWindows() {
  Make(Form1);
  Make(Form2);
  Make(Form3);
  Make(Form4);
  Make(Form5);
}

void FreeWindows() {
  Form5->Free();
  Form4->Free();
  Form3->Free();
  Form2->Free();
  Form1->Free();
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  Form4 = nullptr;
  Form5 = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_RelayedAddAndOrigin(benchmark::State& state) {
  RegisterClientClasses();
  SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
  Folder folder(static_cast<int>(state.range(0)));
  MakeWindows();
  Form1->Show();
  QCoreApplication::processEvents();
  const AnsiString add = Utf8ToSjis("1,1,,2004,2004,06,15,,,[山田年休]");
  const AnsiString origin = "2,192.168.0.5";
  // Each run adds one more entry: the store grows by the number of runs, a small part of it.
  for (auto _ : state) {
    Form1->ApplyServerMessage(add);
    Form1->ApplyServerMessage(origin);
  }
  state.counters["entries"] = Form1->MonthlyCalendar1->SpecialDayList()->Count();
  FreeWindows();
}
BENCHMARK(BM_RelayedAddAndOrigin)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
