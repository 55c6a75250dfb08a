// "yotei.dat" loaded as the main window loads it at its creation: the store read, shared with the
// other two calendars, the list filled (an unlisted line reported through its box).
//
// Checked: the store holds the file's lines up to a NUL byte but those the calendars cannot read
// (each line parsed on its own), and the load raised exactly when it left something out; the
// three calendars hold the same lines; the list holds each listable store line once; the number
// of the first line left out of the list is that of the first store line that has no list line;
// the load raises nothing but an Exception, the sharing and the list fill nothing at all.
#include "calendar/DayList.h"
#include "fuzz/support/FuzzClient.h"

using namespace fuzzclient;

namespace {

bool Readable(const AnsiString& Line) {
  TStringList one;
  one.Add(Line);
  TDayListRules rules;
  try {
    ParseDayList(rules, one);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureClientWindows();
  const AnsiString text = InputText(Data, Size);
  SaveFileBytes(ScheduleFilePath(), text);
  Form1->StoreReadError.clear();
  Form1->MonthlyCalendar1->SpecialDayList()->Clear();
  Form1->ListBox1->Items()->Clear();
  bool raised = false;
  try {
    LoadScheduleStore();
  } catch (const Exception& e) {
    raised = true;
    Application->ShowException(e);
  }
  ShareScheduleStore(Form1->MonthlyCalendar1);
  const int leftOut = FillScheduleList();
  if (leftOut) ReportUnlistedLine(leftOut);
  CheckStoreAndList();

  std::vector<AnsiString> readable;
  bool anyUnreadable = false;
  for (AnsiString& line : SplitTextLines(text)) {
    if (Readable(line))
      readable.push_back(std::move(line));
    else
      anyUnreadable = true;
  }
  const std::vector<AnsiString> store = Items(Form1->MonthlyCalendar1->SpecialDayList());
  FUZZ_CHECK(store == readable);
  const bool expectRaise = anyUnreadable || text.find('\0') != AnsiString::npos;
  FUZZ_CHECK(raised == expectRaise);
  FUZZ_CHECK(Form1->StoreReadError.empty() == !expectRaise);

  int firstUnlisted = 0;
  for (size_t i = 0; i < store.size() && !firstUnlisted; ++i)
    if (ScheduleListLineOf(store[i]).empty()) firstUnlisted = static_cast<int>(i) + 1;
  FUZZ_CHECK(leftOut == firstUnlisted);
  return 0;
}
