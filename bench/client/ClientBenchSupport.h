#pragma once
// What the client's benchmarks share: a store of generated entries in a program folder of its
// own, and the five windows made and freed as the program makes them.
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace client_bench {

using namespace korinta;

// This process's resident size (VmRSS), -1 when it can't be read.
inline long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

inline const char* kNames[] = {"山田", "佐藤", "鈴木", "Tanaka", "高橋", "伊藤", "Watanabe", "中村"};
inline const char* kTexts[] = {"年休", "午前半休", "午後半休", "出張", "午前出張", "午後出張", "会議", "外出"};

// The kinds of store: every entry as the program writes it, or the same with one entry in a
// hundred written with a one-digit month and day ("2003,2003,4,7,,,[...]"), as a peer of another
// kind or a hand edit writes them.
enum class TStoreKind { Written, Mixed };

// A store of Count entries spread over the years 2000 to 2009, in no particular order.
inline std::string StoreText(int Count, TStoreKind Kind = TStoreKind::Written) {
  std::string s;
  unsigned x = 12345;
  for (int i = 0; i < Count; ++i) {
    x = x * 1103515245u + 12345u;
    const int year = 2000 + static_cast<int>((x >> 8) % 10), month = 1 + static_cast<int>((x >> 12) % 12),
              day = 1 + static_cast<int>((x >> 16) % 28);
    char date[32];
    if (Kind == TStoreKind::Mixed && i % 100 == 99)
      std::snprintf(date, sizeof date, "%d,%d,%d,%d,,,", year, year, 1 + month % 9, 1 + day % 9);
    else
      std::snprintf(date, sizeof date, "%d,%d,%02d,%02d,,,", year, year, month, day);
    s += date;
    s += std::string("[") + kNames[(x >> 20) % 8] + kTexts[(x >> 24) % 8] + "]\r\n";
  }
  return Utf8ToSjis(s);
}

// A program folder with a local-mode settings file and a store of Count entries.
class Folder {
 public:
  explicit Folder(int Count, TStoreKind Kind = TStoreKind::Written) {
    FPath = FromSystemPath(FDir.path().toStdString()) + "/";
    SetProgramFileNameForTesting(FPath + "Korinta");
    SaveFileBytes(FPath + "Korinta.ini", "[NetWork]\r\nLocal=1\r\n");
    SaveFileBytes(FPath + "User.dat", "");
    SaveFileBytes(FPath + "yotei.dat", StoreText(Count, Kind));
  }
  ~Folder() { SetProgramFileNameForTesting(AnsiString()); }

 private:
  QTemporaryDir FDir;
  AnsiString FPath;
};

template <class T>
inline void Make(T*& Reference) {
  T* form = new T(nullptr);
  Reference = form;
  form->AfterConstruction();
}

inline void MakeWindows() {
  Make(Form1);
  Make(Form2);
  Make(Form3);
  Make(Form4);
  Make(Form5);
}

inline void FreeWindows() {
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

// A local-mode program with Count stored entries, its main window shown and every box answered
// OK; the windows are freed at the end.
class ShownClient {
 public:
  explicit ShownClient(int Count, TStoreKind Kind = TStoreKind::Written) : FFolder(Count, Kind) {
    RegisterClientClasses();
    SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
    MakeWindows();
    Form1->Show();
    QCoreApplication::processEvents();
  }
  ~ShownClient() { FreeWindows(); }

 private:
  Folder FFolder;
};

}  // namespace client_bench
