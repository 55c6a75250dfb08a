// Day-list lines (every "yotei.dat" line is one): parsed into rules, which are then asked about
// days around the calendar's edges.
#include "calendar/DayList.h"
#include "calendar/Julius.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList lines;
  lines.SetText(InputText(Data, Size));
  TDayListRules rules;
  try {
    ParseDayList(rules, lines);
  } catch (const EConvertError&) {
    // the lines that parsed are kept
  }
  FUZZ_CHECK(rules.size() <= static_cast<size_t>(lines.Count()));
  int asked = 0;
  for (const auto& rule : rules) {
    if (++asked > 16) break;
    for (int y : {1, 1582, 1583, 2001, 9999})
      for (int m = 1; m <= 12; ++m)
        for (int d : {1, 5, 8, 15, 22, 29, 31}) {
          try {
            (void)rule->Match(y, static_cast<Byte>(m), static_cast<Byte>(d));
          } catch (const EJuliusError&) {
            // the days the calendar reform left out
          }
        }
  }
  return 0;
}
