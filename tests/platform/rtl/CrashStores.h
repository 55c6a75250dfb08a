#pragma once
// The two stores the crash-safety test has saved alternately: 10,000 schedule lines each, of
// about the same length, different in every line.
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Sjis.h"

inline void FillCrashStore(TStrings& Store, int Which) {
  Store.BeginUpdate();
  Store.Clear();
  for (int i = 0; i < 10000; ++i) {
    const int month = 1 + i % 12, day = 1 + i % 28;
    Store.Add("2001,0," + std::to_string(month) + "," + std::to_string(day) + "," +
              (Which == 0 ? "会議 "_sj : "出張 "_sj) + std::to_string(i * 7 + Which));
  }
  Store.EndUpdate();
}
