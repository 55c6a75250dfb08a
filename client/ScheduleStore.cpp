#include "client/ScheduleStore.h"

#include "calendar/CalEx.h"
#include "calendar/DayList.h"
#include "client/Unit1.h"
#include "components/ProCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

AnsiString JoinPath(const AnsiString& Folder, const AnsiString& Name) {
  if (!Folder.empty() && Folder.back() == '/') return Folder + Name;
  return Folder + "/" + Name;
}

AnsiString ScheduleFilePath() { return JoinPath(ProgramFolder(), "yotei.dat"); }

namespace {

// Takes the lines the calendars cannot read (a number field that is not an integer) out of
// Lines; returns their numbers (from 1). One parse when every line reads, as nearly always.
std::vector<int> TakeOutUnreadableLines(TStringList& Lines) {
  TDayListRules rules;
  try {
    ParseDayList(rules, Lines);
    return {};
  } catch (const EConvertError&) {
  }
  std::vector<int> numbers;
  TStringList readable, one;
  for (int i = 0, n = Lines.Count(); i < n; ++i) {
    const AnsiString line = Lines.Get(i);
    one.Clear();
    one.Add(line);
    try {
      ParseDayList(rules, one);
    } catch (const EConvertError&) {
      numbers.push_back(i + 1);
      continue;
    }
    readable.Add(line);
  }
  Lines.Assign(readable);
  return numbers;
}

}  // namespace

void LoadScheduleStore() {
  const AnsiString path = ScheduleFilePath();
  if (!FileExists(path)) return;
  AnsiString bytes;
  try {
    bytes = LoadFileBytes(path);
  } catch (const Exception& e) {
    Form1->StoreReadError = e.Message();
    throw;
  }
  TStringList lines;
  lines.SetText(bytes);
  // Lines the calendars cannot read stay out of the store, so that the three calendars and the
  // list hold the same lines; the file keeps them, as no save replaces it this run.
  const std::vector<int> unreadable = TakeOutUnreadableLines(lines);
  Form1->MonthlyCalendar1->SpecialDayList()->Assign(lines);
  std::vector<AnsiString> errors;
  if (bytes.find('\0') != AnsiString::npos)
    errors.push_back(Format("%s は途中に NUL 文字があり、その後ろを読み込めませんでした"_sj, path));
  if (unreadable.size() == 1)
    errors.push_back(Format("%s の %d 行目は日付として読めないため、読み込みませんでした"_sj, path, unreadable[0]));
  else if (!unreadable.empty())
    errors.push_back(Format("%s の %d 行目など %d 行は日付として読めないため、読み込みませんでした"_sj, path,
                            unreadable[0], static_cast<int>(unreadable.size())));
  if (errors.empty()) return;
  Form1->StoreReadError = errors[0];
  for (size_t i = 1; i < errors.size(); ++i) Form1->StoreReadError += "。"_sj + errors[i];
  throw EFOpenError(Form1->StoreReadError);
}

void SaveScheduleStore() {
  const AnsiString path = ScheduleFilePath();
  if (!Form1->StoreReadError.empty())
    throw EFCreateError(Format("%s は起動時に読み込めなかったため、上書きしません。（%s）"_sj, path,
                               Form1->StoreReadError));
  Form1->MonthlyCalendar1->SpecialDayList()->SaveToFile(path);
}

void ShareScheduleStore(TCustomCalendarEx* Source) {
  TForm1* f = Form1;
  if (Source == f->WeeklyCalendar1) {
    f->MonthlyCalendar1->SetSpecialDayList(Source->SpecialDayList());
    f->DailyCalendar1->SetSpecialDayList(Source->SpecialDayList());
  } else {
    f->WeeklyCalendar1->SetSpecialDayList(Source->SpecialDayList());
    f->DailyCalendar1->SetSpecialDayList(Source->SpecialDayList());
  }
}

int FillScheduleList() {
  static const AnsiString kYear = "年"_sj, kMonth = "月"_sj, kDay = "日"_sj;
  const TStringList* store = Form1->MonthlyCalendar1->SpecialDayList();
  TStrings* items = Form1->ListBox1->Items();
  int firstLeftOut = 0;
  items->BeginUpdate();
  try {
    const int n = store->Count();
    for (int i = 0; i < n; ++i) {
      const std::vector<AnsiString> f = SplitCommaText(store->Get(i));
      if (f.size() < 7) {
        if (firstLeftOut == 0) firstLeftOut = i + 1;
        continue;
      }
      AnsiString line;
      line.reserve(f[0].size() + f[2].size() + f[3].size() + f[6].size() + 6);
      line += f[0];
      line += kYear;
      line += f[2];
      line += kMonth;
      line += f[3];
      line += kDay;
      line += f[6];
      items->Add(line);
    }
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
  return firstLeftOut;
}

int RefillScheduleList() {
  Form1->ListBox1->Items()->Clear();
  return FillScheduleList();
}

TData ParseScheduleListLine(const AnsiString& Line) {
  auto bytes = [&Line](size_t From, size_t Count) {
    return From < Line.size() ? Line.substr(From, Count) : AnsiString();
  };
  TData d;
  d.YearText = bytes(0, 4);
  d.MonthText = bytes(6, 2);
  d.DayText = bytes(10, 2);
  d.BracketText = bytes(14, AnsiString::npos);
  d.EntryLine = d.YearText + "," + d.YearText + "," + d.MonthText + "," + d.DayText + ",,," + d.BracketText;
  return d;
}

int FindScheduleEntry(const AnsiString& EntryLine) {
  return Form1->WeeklyCalendar1->SpecialDayList()->IndexOf(EntryLine);
}

void RemoveScheduleEntry(int StorePos, int ListPos) {
  TForm1* f = Form1;
  f->WeeklyCalendar1->SpecialDayList()->Delete(StorePos);
  ShareScheduleStore(f->WeeklyCalendar1);
  f->ListBox1->Items()->Delete(ListPos);
}

void AddScheduleEntry(const AnsiString& EntryLine) {
  // An entry the calendars cannot read (a broken or hostile peer's) is refused with their error
  // before anything changes; added, it would stop the sharing half-way.
  TStringList one;
  one.Add(EntryLine);
  TDayListRules rules;
  ParseDayList(rules, one);
  Form1->MonthlyCalendar1->SpecialDayList()->Add(EntryLine);
  ShareScheduleStore(Form1->MonthlyCalendar1);
  RefillScheduleList();
}

bool RemoveListedEntry(int ListPos) {
  const TData d = ParseScheduleListLine(Form1->ListBox1->Items()->Strings(ListPos));
  const int storePos = FindScheduleEntry(d.EntryLine);
  if (storePos < 0) return false;
  RemoveScheduleEntry(storePos, ListPos);
  return true;
}

AnsiString ScheduleListLineOf(const AnsiString& EntryLine) {
  const std::vector<AnsiString> f = SplitCommaText(EntryLine);
  if (f.size() < 7) return AnsiString();
  return f[0] + "年"_sj + f[2] + "月"_sj + f[3] + "日"_sj + f[6];
}

namespace {
int FindExactFirst(const TStrings* Lines, const AnsiString& Line) {
  const int n = Lines->Count();
  for (int i = 0; i < n; ++i)
    if (Lines->Get(i) == Line) return i;
  return Lines->IndexOf(Line);
}
}  // namespace

int FindScheduleEntryExactFirst(const AnsiString& EntryLine) {
  return FindExactFirst(Form1->WeeklyCalendar1->SpecialDayList(), EntryLine);
}

int FindScheduleListLine(const AnsiString& Line) { return FindExactFirst(Form1->ListBox1->Items(), Line); }

bool RemoveStoredEntry(const AnsiString& EntryLine) {
  const int storePos = FindScheduleEntryExactFirst(EntryLine);
  if (storePos < 0) return false;
  const AnsiString stored = Form1->WeeklyCalendar1->SpecialDayList()->Get(storePos);
  const int listPos = FindScheduleListLine(ScheduleListLineOf(stored));
  if (listPos < 0) {
    // A line the list could not show: only the store holds it.
    Form1->WeeklyCalendar1->SpecialDayList()->Delete(storePos);
    ShareScheduleStore(Form1->WeeklyCalendar1);
    return true;
  }
  RemoveScheduleEntry(storePos, listPos);
  return true;
}

void SaveLocalChange(const TStrings& Before) {
  try {
    SaveScheduleStore();
  } catch (...) {
    Form1->MonthlyCalendar1->SpecialDayList()->Assign(Before);
    ShareScheduleStore(Form1->MonthlyCalendar1);
    RefillScheduleList();
    throw;
  }
}

void ReportUnlistedLine(int LineNumber) {
  MessageDlg(Format("%s の %d 行目は予定の形になっていないため、一覧に表示していません。（ファイルには残してあります）"_sj,
                    ScheduleFilePath(), LineNumber),
             mtError, {mbOK}, 0);
}

}  // namespace korinta
