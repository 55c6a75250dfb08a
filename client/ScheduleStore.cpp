#include "client/ScheduleStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <future>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "calendar/CalEx.h"
#include "calendar/DayList.h"
#include "client/Heap.h"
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

bool Digits(const AnsiString& S, size_t From, size_t Count) {
  for (size_t i = From; i < From + Count; ++i)
    if (S[i] < '0' || S[i] > '9') return false;
  return true;
}

// Whether an entry line begins as the program writes it, "2001,2001,04,11,,," and a byte more.
bool WrittenEntryHead(const AnsiString& Entry) {
  return Entry.size() >= 19 && Digits(Entry, 0, 4) && Entry[4] == ',' && Digits(Entry, 5, 4) && Entry[9] == ',' &&
         Digits(Entry, 10, 2) && Entry[12] == ',' && Digits(Entry, 13, 2) && Entry.compare(15, 3, ",,,") == 0;
}

// An entry line in the shape the program writes, "2001,2001,04,11,,,[...]", whose seventh field
// is the rest of the line as it stands (no comma, blank, control byte or leading quote).
bool StandardEntry(const AnsiString& Entry) {
  if (!WrittenEntryHead(Entry) || Entry[18] == '"') return false;
  for (size_t i = 18; i < Entry.size(); ++i) {
    const auto c = static_cast<unsigned char>(Entry[i]);
    if (c <= 0x20 || c == ',') return false;
  }
  return true;
}

const AnsiString& YearKanji() {
  static const AnsiString k = "年"_sj;
  return k;
}
const AnsiString& MonthKanji() {
  static const AnsiString k = "月"_sj;
  return k;
}
const AnsiString& DayKanji() {
  static const AnsiString k = "日"_sj;
  return k;
}

// A list line in the shape the program writes, "2001年04月11日[...]"; its date then orders it
// among such lines as the list's comparison does (digits have no letter case and weigh in their
// order), and lines of one date compare as the texts after the date.
bool StandardListLine(const AnsiString& Line) {
  return Line.size() >= 15 && Digits(Line, 0, 4) && Line.compare(4, 2, YearKanji()) == 0 && Digits(Line, 6, 2) &&
         Line.compare(8, 2, MonthKanji()) == 0 && Digits(Line, 10, 2) && Line.compare(12, 2, DayKanji()) == 0 &&
         Line[14] == '[';
}

// The order, as line numbers, that adding each of Count lines at its place in the list would
// give them (equal ones in their order), for lines in the written shape: by date, then by the
// rank of the text after the date among the distinct texts. DateOf(i) is line i's date as a
// number, TextOf(i) its text after the date.
template <class DateOf, class TextOf>
std::vector<std::uint32_t> ListOrder(size_t Count, DateOf Date, TextOf Text) {
  std::unordered_map<std::string_view, std::uint32_t> textIds;
  std::vector<std::string_view> texts;
  std::vector<std::uint32_t> ids(Count);
  for (size_t i = 0; i < Count; ++i) {
    auto [it, added] = textIds.emplace(Text(i), static_cast<std::uint32_t>(texts.size()));
    if (added) texts.push_back(it->first);
    ids[i] = it->second;
  }
  std::vector<AnsiTextSortKey> keys;
  keys.reserve(texts.size());
  for (std::string_view t : texts) keys.emplace_back(AnsiString(t));
  std::vector<std::uint32_t> byText(texts.size());
  for (std::uint32_t i = 0; i < byText.size(); ++i) byText[i] = i;
  std::stable_sort(byText.begin(), byText.end(),
                   [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].Compare(keys[b]) < 0; });
  std::vector<std::uint32_t> rank(texts.size());
  for (size_t i = 0; i < byText.size(); ++i)
    rank[byText[i]] = i > 0 && keys[byText[i]].Compare(keys[byText[i - 1]]) == 0 ? rank[byText[i - 1]]
                                                                                  : static_cast<std::uint32_t>(i);
  // Each line's date and rank, then its number: sorting these keeps equal lines in their order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order(Count);
  for (size_t i = 0; i < Count; ++i) order[i] = {Date(i) << 32 | rank[ids[i]], static_cast<std::uint32_t>(i)};
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < Count; ++i) ids[i] = order[i].second;
  return ids;
}

// The date of the eight digits at Year, Month and Day (four, two and two) as a number.
std::uint64_t DateAt(const AnsiString& Line, size_t Year, size_t Month, size_t Day) {
  std::uint64_t d = 0;
  for (size_t i : {Year, Year + 1, Year + 2, Year + 3, Month, Month + 1, Day, Day + 1})
    d = d * 10 + static_cast<std::uint64_t>(Line[i] - '0');
  return d;
}

// The list line of every store line that has one, in the order that adding each at its place in
// the list, in store order, gives.
struct TListLines {
  std::vector<AnsiString> lines;
  std::vector<std::uint32_t> from;     // the store line (from 0) of each list line
  std::vector<std::uint32_t> leftOut;  // the store lines (from 0) without a list line, in order
};

// Store lines whose list lines have the written shape are ordered by their dates and texts; the
// others (another shape of date, a text without "[") are each compared whole with the list's
// comparison: sorted among themselves, then placed among the first by a binary search. Equal
// lines keep their store order.
TListLines ListLinesInOrder(const std::vector<AnsiString>& Store) {
  const size_t n = Store.size();
  TListLines r;
  std::vector<std::uint32_t> written, other;
  // The list lines made while sorting: of the lines not written as the program writes them.
  std::vector<AnsiString> made;
  std::vector<std::int32_t> madeAt;  // by store line: its place in made, or -1 (only when made has lines)
  written.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const AnsiString& entry = Store[i];
    if (StandardEntry(entry) && entry[18] == '[') {
      written.push_back(i);
      continue;
    }
    AnsiString line = ScheduleListLineOf(entry);
    if (line.empty()) {
      r.leftOut.push_back(i);
      continue;
    }
    if (madeAt.empty()) madeAt.assign(n, -1);
    madeAt[i] = static_cast<std::int32_t>(made.size());
    (StandardListLine(line) ? written : other).push_back(i);
    made.push_back(std::move(line));
  }
  auto madeLine = [&](std::uint32_t i) -> const AnsiString* {
    return madeAt.empty() || madeAt[i] < 0 ? nullptr : &made[static_cast<size_t>(madeAt[i])];
  };
  std::vector<std::uint32_t> order = ListOrder(
      written.size(),
      [&](size_t k) {
        const std::uint32_t i = written[k];
        const AnsiString* line = madeLine(i);
        return line ? DateAt(*line, 0, 6, 10) : DateAt(Store[i], 0, 10, 13);
      },
      [&](size_t k) {
        const std::uint32_t i = written[k];
        const AnsiString* line = madeLine(i);
        return line ? std::string_view(*line).substr(14) : std::string_view(Store[i]).substr(18);
      });
  for (std::uint32_t& k : order) k = written[k];
  written = {};

  if (!other.empty()) {
    std::vector<AnsiTextSortKey> keys;
    keys.reserve(other.size());
    for (std::uint32_t i : other) keys.emplace_back(*madeLine(i));
    std::vector<std::uint32_t> byKey(other.size());
    for (std::uint32_t k = 0; k < byKey.size(); ++k) byKey[k] = k;
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].Compare(keys[b]) < 0; });
    // The keys of the written lines a search looks at (the first steps of every search meet the
    // same lines).
    std::unordered_map<std::uint32_t, AnsiTextSortKey> looked;
    auto keyOf = [&](std::uint32_t i) -> const AnsiTextSortKey& {
      auto it = looked.find(i);
      if (it == looked.end()) {
        const AnsiString* line = madeLine(i);
        it = looked.emplace(i, AnsiTextSortKey(line ? *line : ScheduleListLineOf(Store[i]))).first;
      }
      return it->second;
    };
    std::vector<std::uint32_t> merged;
    merged.reserve(order.size() + other.size());
    auto from = order.cbegin();
    for (std::uint32_t k : byKey) {
      const std::uint32_t line = other[k];
      // The first written line that adding this one in store order leaves after it.
      const auto at = std::partition_point(from, order.cend(), [&](std::uint32_t i) {
        const int c = keyOf(i).Compare(keys[k]);
        return c < 0 || (c == 0 && i < line);
      });
      merged.insert(merged.end(), from, at);
      merged.push_back(line);
      from = at;
    }
    merged.insert(merged.end(), from, order.cend());
    order.swap(merged);
  }

  r.lines.reserve(order.size());
  // The store lines are read out of their order: each line and then its text are fetched a
  // few lines ahead.
  const size_t count = order.size();
  for (size_t k = 0; k < count; ++k) {
    if (k + 16 < count) __builtin_prefetch(&Store[order[k + 16]]);
    if (k + 8 < count) __builtin_prefetch(Store[order[k + 8]].data());
    const std::uint32_t i = order[k];
    if (!madeAt.empty() && madeAt[i] >= 0)
      r.lines.push_back(std::move(made[static_cast<size_t>(madeAt[i])]));
    else
      r.lines.push_back(ScheduleListLineOf(Store[i]));
  }
  r.from = std::move(order);
  return r;
}

}  // namespace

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

namespace {

// What was read ahead of the load.
struct TStoreAhead {
  std::string path;   // the file as the system names it
  bool read = false;  // the file was read whole
  bool nul = false;   // its text ends at a NUL byte
  std::vector<AnsiString> lines;                           // the lines the calendars can read
  std::vector<std::unique_ptr<TBinaryDayListItem>> rules;  // by line; nullptr where a line gives none
  TDayListIndex index;                                     // of the rules
  std::vector<int> dropped;                                // the numbers (from 1) of the other lines
  TListLines listed;                                       // of the lines kept
};

// The bytes of a plain file that does not change while it is read (a pipe there is not waited
// for); OnSize(size) runs before they are read.
template <class Sized>
bool ReadPlainFile(const std::string& Path, std::unique_ptr<char[]>& Bytes, size_t& Size, Sized OnSize) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    Size = static_cast<size_t>(st.st_size);
    OnSize(Size);
    Bytes.reset(new char[Size + 1]);
    size_t got = 0;
    while (ok && got < Size) {
      const ssize_t n = ::read(fd, Bytes.get() + got, Size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        got += static_cast<size_t>(n);
    }
    if (ok && ::read(fd, Bytes.get() + Size, 1) != 0) ok = false;
  }
  ::close(fd);
  return ok;
}

}  // namespace

size_t StoreHeapBytes(size_t FileBytes) { return FileBytes * 10; }

namespace {

// Runs on its own thread, and runs one more for the list lines: uses nothing the windows use
// until Sortable is ready.
TStoreAhead ReadAhead(std::string Path, std::shared_future<void> Sortable) {
  TStoreAhead a;
  a.path = std::move(Path);
  size_t heapBytes = 0, size = 0;
  std::unique_ptr<char[]> bytes;
  if (!ReadPlainFile(a.path, bytes, size, [&heapBytes](size_t Size) {
        heapBytes = StoreHeapBytes(Size);
        PrepareThreadHeap(heapBytes);
      }))
    return a;
  const std::string_view text(bytes.get(), size);
  a.nul = text.find('\0') != std::string_view::npos;
  std::vector<AnsiString> lines = SplitTextLines(text);
  bytes.reset();
  // Raises when the program ends before its windows stand.
  std::future<TListLines> listed = std::async(std::launch::async, [&lines, &Sortable, heapBytes] {
    PrepareThreadHeap(heapBytes);
    Sortable.get();
    return ListLinesInOrder(lines);
  });
  std::vector<std::unique_ptr<TBinaryDayListItem>> rules(lines.size());
  std::vector<bool> dropped;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::unique_ptr<TBinaryDayListItem> rule = ReadOneDateLine(lines[i]);
    if (!rule) {
      try {
        rule = ParseDayListLine(lines[i]);
      } catch (const EConvertError&) {
        if (dropped.empty()) dropped.resize(lines.size());
        dropped[i] = true;
        a.dropped.push_back(static_cast<int>(i) + 1);
        continue;
      }
    }
    if (rule) a.index.Add(rule.get());
    rules[i] = std::move(rule);
  }
  a.listed = listed.get();
  if (dropped.empty()) {
    a.lines = std::move(lines);
    a.rules = std::move(rules);
  } else {
    // The lines the calendars cannot read are left out, as the load leaves them out; the lines
    // after them move up.
    std::vector<std::uint32_t> storeLine(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      storeLine[i] = static_cast<std::uint32_t>(a.lines.size());
      if (dropped[i]) continue;
      a.lines.push_back(std::move(lines[i]));
      a.rules.push_back(std::move(rules[i]));
    }
    TListLines& l = a.listed;
    size_t kept = 0;
    for (size_t k = 0; k < l.lines.size(); ++k) {
      if (dropped[l.from[k]]) continue;
      if (kept != k) l.lines[kept] = std::move(l.lines[k]);
      l.from[kept++] = storeLine[l.from[k]];
    }
    l.lines.resize(kept);
    l.from.resize(kept);
    std::erase_if(l.leftOut, [&](std::uint32_t i) { return dropped[i]; });
    for (std::uint32_t& i : l.leftOut) i = storeLine[i];
  }
  a.read = true;
  return a;
}

// Destroyed in the reverse order: a promise never kept lets the thread end, then it is joined.
std::future<TStoreAhead> g_ahead;
std::promise<void> g_sortable;
// The list lines read ahead, until the list takes them, and the number of store lines they were
// made for.
std::optional<std::pair<TListLines, size_t>> g_aheadList;
bool g_readAhead = false;
// The numbers (from 1) of the file's lines the last load left out of the store.
std::vector<int> g_droppedLines;

// Puts what was read ahead in the master list, when it was read whole from Path: whether it was;
// Nul and Dropped then say what the load could not take.
bool TakeStoreReadAhead(const AnsiString& Path, bool& Nul, std::vector<int>& Dropped) {
  g_readAhead = false;
  if (!g_ahead.valid()) return false;
  TStoreAhead a;
  try {
    a = g_ahead.get();
  } catch (...) {
    return false;
  }
  if (!a.read || a.path != ToSystemPath(Path)) return false;
  const size_t count = a.lines.size();
  Form1->MonthlyCalendar1->SetParsedSpecialDays(std::move(a.lines), std::move(a.rules), std::move(a.index));
  g_aheadList.emplace(std::move(a.listed), count);
  Nul = a.nul;
  Dropped = std::move(a.dropped);
  g_readAhead = true;
  return true;
}

}  // namespace

void ReadScheduleStoreAhead() {
  g_sortable = std::promise<void>();  // a reading still waiting ends first
  g_ahead = std::async(std::launch::async, ReadAhead, ToSystemPath(ScheduleFilePath()),
                       g_sortable.get_future().share());
}

void AllowSortingScheduleStoreAhead() { g_sortable.set_value(); }

bool ScheduleStoreWasReadAhead() { return g_readAhead; }

void LoadScheduleStore() {
  const AnsiString path = ScheduleFilePath();
  g_droppedLines.clear();
  bool nul = false;
  std::vector<int> unreadable;
  if (!TakeStoreReadAhead(path, nul, unreadable)) {
    if (!FileExists(path)) return;
    AnsiString bytes;
    try {
      bytes = LoadFileBytes(path);
    } catch (const Exception& e) {
      Form1->StoreReadError = e.Message();
      throw;
    }
    // Lines the calendars cannot read stay out of the store, so that the three calendars and the
    // list hold the same lines; the file keeps them, as no save replaces it this run. The lines
    // are parsed once, by the calendar, unless some cannot be read.
    TStringList* master = Form1->MonthlyCalendar1->SpecialDayList();
    try {
      master->SetText(bytes);
    } catch (const EConvertError&) {
      TStringList lines;
      lines.Assign(*master);
      unreadable = TakeOutUnreadableLines(lines);
      master->Assign(lines);
    }
    nul = bytes.find('\0') != AnsiString::npos;
  }
  g_droppedLines = unreadable;
  std::vector<AnsiString> errors;
  if (nul) errors.push_back(Format("%s は途中に NUL 文字があり、その後ろを読み込めませんでした"_sj, path));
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

// A step of a local change: what a store operation did.
struct TChangeStep {
  bool added;
  int storePos;
  AnsiString line;  // a removed store line
  int listPos;      // -1: the line was not listed
  AnsiString listLine;
};

namespace {

// The calendars other than Source, in the order the store reaches them.
std::array<TCustomCalendarEx*, 2> OtherCalendars(TCustomCalendarEx* Source) {
  TForm1* f = Form1;
  if (Source == f->WeeklyCalendar1) return {f->MonthlyCalendar1, f->DailyCalendar1};
  return {f->WeeklyCalendar1, f->DailyCalendar1};
}

// The other calendars show Source's list (those that do already are left as they are).
void KeepShared(TCustomCalendarEx* Source) {
  for (TCustomCalendarEx* c : OtherCalendars(Source))
    if (!c->SharesSpecialDayList(Source)) c->ShareSpecialDayList(Source);
}

// Whether the list line of Entry can equal Line with letter case ignored: false only when both
// begin in the written shape and their dates differ (digits have no letter case). An entry that
// begins "2001,2001,04,11,,," and a seventh field lists with the date 2001年04月11日.
bool MayListAs(const AnsiString& Entry, const AnsiString& Line) {
  if (!WrittenEntryHead(Entry)) return true;
  const auto first = static_cast<unsigned char>(Entry[18]);
  if (first <= 0x20 || first == ',' || first == '"' || !StandardListLine(Line)) return true;
  return Entry.compare(0, 4, Line, 0, 4) == 0 && Entry.compare(10, 2, Line, 6, 2) == 0 &&
         Entry.compare(13, 2, Line, 10, 2) == 0;
}

// The list lines whose runs of equal lines (equal with letter case ignored) may not stand in
// store order: a delete takes the selected one of them, which need not be the one its store
// line had. Until the next point where the whole list used to be rebuilt, they stay as they are.
std::vector<AnsiString> g_unordered;

bool SortsBefore(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; }

// Puts the run of list lines equal to Line in the order of the first Listed store lines, the
// lines the list holds, as a rebuild would.
void OrderRun(const AnsiString& Line, size_t Listed) {
  TStrings* items = Form1->ListBox1->Items();
  std::vector<AnsiString> run;
  const std::vector<AnsiString>& store = Form1->MonthlyCalendar1->SpecialDayList()->Lines();
  for (size_t i = 0; i < Listed && i < store.size(); ++i) {
    const AnsiString& entry = store[i];
    if (!MayListAs(entry, Line)) continue;
    AnsiString listed = ScheduleListLineOf(entry);
    if (!listed.empty() && AnsiCompareText(listed, Line) == 0) run.push_back(std::move(listed));
  }
  // The run stands together in the sorted list.
  int lo = 0, hi = items->Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (SortsBefore(items->Get(mid), Line)) lo = mid + 1; else hi = mid;
  }
  for (size_t i = 0; i < run.size(); ++i) {
    const int at = lo + static_cast<int>(i);
    if (at >= items->Count() || items->Get(at) != run[i]) items->Put(at, run[i]);
  }
}

// The runs noted as out of order put back in store order (the first Listed store lines).
void OrderRuns(size_t Listed) {
  std::vector<AnsiString> lines = std::move(g_unordered);
  g_unordered.clear();
  for (const AnsiString& line : lines) OrderRun(line, Listed);
}

// Whether the run of list lines around Pos equal to Line with letter case ignored (what is left
// of it after a delete at Pos) holds lines that differ in some byte: only then can its order
// differ from store order, as lines equal byte for byte stand in any order alike.
bool RunMayLeaveStoreOrder(const std::vector<AnsiString>& Lines, size_t Pos, const AnsiString& Line) {
  auto inRun = [&](size_t I) { return Lines[I] == Line || AnsiCompareText(Lines[I], Line) == 0; };
  size_t lo = Pos, hi = Pos;
  while (lo > 0 && inRun(lo - 1)) --lo;
  while (hi < Lines.size() && inRun(hi)) ++hi;
  for (size_t i = lo + 1; i < hi; ++i)
    if (Lines[i] != Lines[lo]) return true;
  return false;
}

// The steps of the local change being made, if any.
std::vector<TChangeStep>* g_change = nullptr;

void Note(TChangeStep Step) {
  if (g_change) g_change->push_back(std::move(Step));
}

}  // namespace

void ShareScheduleStore(TCustomCalendarEx* Source) {
  for (TCustomCalendarEx* c : OtherCalendars(Source)) c->ShareSpecialDayList(Source);
}

int FillScheduleList() {
  const std::vector<AnsiString>& store = Form1->MonthlyCalendar1->SpecialDayList()->Lines();
  TProListBox* box = Form1->ListBox1;
  // The list lines read ahead, made for these store lines by the load just before.
  std::optional<std::pair<TListLines, size_t>> ahead = std::exchange(g_aheadList, std::nullopt);
  if (box->Items()->Count() == 0) {
    TListLines listed =
        ahead && ahead->second == store.size() ? std::move(ahead->first) : ListLinesInOrder(store);
    box->AppendLines(std::move(listed.lines));
    return listed.leftOut.empty() ? 0 : static_cast<int>(listed.leftOut[0]) + 1;
  }
  int firstLeftOut = 0;
  TStrings* items = box->Items();
  InBatch(*items, [&] {
    for (size_t i = 0; i < store.size(); ++i) {
      const AnsiString line = ScheduleListLineOf(store[i]);
      if (!line.empty())
        items->Add(line);
      else if (firstLeftOut == 0)
        firstLeftOut = static_cast<int>(i) + 1;
    }
  });
  return firstLeftOut;
}

int RefillScheduleList() {
  g_unordered.clear();
  g_aheadList.reset();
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
  TStrings* items = f->ListBox1->Items();
  // An index that holds no item raises here, before the store changes.
  const AnsiString listLine = ListPos >= 0 ? items->Get(ListPos) : AnsiString();
  const AnsiString line = f->WeeklyCalendar1->SpecialDayList()->Get(StorePos);
  f->WeeklyCalendar1->DeleteSpecialDay(StorePos);
  KeepShared(f->WeeklyCalendar1);
  if (ListPos >= 0) {
    items->Delete(ListPos);
    if (RunMayLeaveStoreOrder(f->ListBox1->ItemLines(), static_cast<size_t>(ListPos), listLine))
      g_unordered.push_back(listLine);
  }
  Note({false, StorePos, line, ListPos, listLine});
}

void AddScheduleEntry(const AnsiString& EntryLine) {
  // An entry the calendars cannot read (a broken or hostile peer's) is refused with their error
  // before anything changes.
  TForm1* f = Form1;
  f->MonthlyCalendar1->AddSpecialDay(EntryLine);
  KeepShared(f->MonthlyCalendar1);
  OrderRuns(f->MonthlyCalendar1->SpecialDayList()->Lines().size() - 1);
  // The line goes where a refill of the list from the whole store would put it: after every line
  // that does not sort after it. As after a refill, no line is selected and the list shows its top.
  const AnsiString listLine = ScheduleListLineOf(EntryLine);
  const int listPos = listLine.empty() ? -1 : f->ListBox1->Items()->Add(listLine);
  f->ListBox1->SetItemIndex(-1);
  f->ListBox1->SetTopIndex(0);
  Note({true, f->MonthlyCalendar1->SpecialDayList()->Count() - 1, AnsiString(), listPos, AnsiString()});
}

bool RemoveListedEntry(int ListPos) {
  const TData d = ParseScheduleListLine(Form1->ListBox1->Items()->Strings(ListPos));
  const int storePos = FindScheduleEntry(d.EntryLine);
  if (storePos < 0) return false;
  RemoveScheduleEntry(storePos, ListPos);
  return true;
}

AnsiString ScheduleListLineOf(const AnsiString& EntryLine) {
  AnsiString line;
  if (StandardEntry(EntryLine)) {
    line.reserve(EntryLine.size() - 4);
    line.append(EntryLine, 0, 4);
    line += YearKanji();
    line.append(EntryLine, 10, 2);
    line += MonthKanji();
    line.append(EntryLine, 13, 2);
    line += DayKanji();
    line.append(EntryLine, 18);
    return line;
  }
  const std::vector<AnsiString> f = SplitCommaText(EntryLine);
  if (f.size() < 7) return AnsiString();
  line.reserve(f[0].size() + f[2].size() + f[3].size() + f[6].size() + 6);
  line += f[0];
  line += YearKanji();
  line += f[2];
  line += MonthKanji();
  line += f[3];
  line += DayKanji();
  line += f[6];
  return line;
}

namespace {

// The bytes at the start of Line that every line equal to it with letter case ignored starts
// with too: ASCII digits and commas and the kanji 年, 月 and 日, which have no letter case and
// no other code.
size_t CaselessPrefix(const AnsiString& Line) {
  size_t n = 0;
  while (n < Line.size()) {
    const char c = Line[n];
    if ((c >= '0' && c <= '9') || c == ',') {
      ++n;
    } else if (Line.compare(n, 2, YearKanji()) == 0 || Line.compare(n, 2, MonthKanji()) == 0 ||
               Line.compare(n, 2, DayKanji()) == 0) {
      n += 2;
    } else {
      break;
    }
  }
  return n;
}

// The first line equal to Line byte for byte, else the first one equal with letter case ignored
// (the lines that cannot be are passed over without converting them).
int FindExactFirst(const std::vector<AnsiString>& Lines, const AnsiString& Line) {
  const int n = static_cast<int>(Lines.size());
  for (int i = 0; i < n; ++i)
    if (Lines[static_cast<size_t>(i)] == Line) return i;
  const size_t prefix = CaselessPrefix(Line);
  for (int i = 0; i < n; ++i) {
    const AnsiString& l = Lines[static_cast<size_t>(i)];
    if (l.compare(0, prefix, Line, 0, prefix) == 0 && AnsiSameText(l, Line)) return i;
  }
  return -1;
}

}  // namespace

int FindScheduleEntryExactFirst(const AnsiString& EntryLine) {
  return FindExactFirst(Form1->WeeklyCalendar1->SpecialDayList()->Lines(), EntryLine);
}

int FindScheduleListLine(const AnsiString& Line) { return FindExactFirst(Form1->ListBox1->ItemLines(), Line); }

bool RemoveStoredEntry(const AnsiString& EntryLine) {
  const int storePos = FindScheduleEntryExactFirst(EntryLine);
  if (storePos < 0) return false;
  const AnsiString stored = Form1->WeeklyCalendar1->SpecialDayList()->Get(storePos);
  const int listPos = FindScheduleListLine(ScheduleListLineOf(stored));
  // listPos -1: a line the list could not show, which only the store holds.
  RemoveScheduleEntry(storePos, listPos);
  return true;
}

TLocalChange::TLocalChange() : FOuter(g_change) { g_change = &FSteps; }

TLocalChange::~TLocalChange() { g_change = FOuter; }

void TLocalChange::Save() {
  try {
    SaveScheduleStore();
  } catch (...) {
    Undo();
    throw;
  }
}

void TLocalChange::Undo() {
  g_change = FOuter;
  TForm1* f = Form1;
  TStrings* items = f->ListBox1->Items();
  for (auto step = FSteps.rbegin(); step != FSteps.rend(); ++step) {
    if (step->added) {
      f->MonthlyCalendar1->DeleteSpecialDay(step->storePos);
      KeepShared(f->MonthlyCalendar1);
      if (step->listPos >= 0) items->Delete(step->listPos);
    } else {
      f->MonthlyCalendar1->SpecialDayList()->Insert(step->storePos, step->line);
      KeepShared(f->MonthlyCalendar1);
      if (step->listPos >= 0) items->Insert(step->listPos, step->listLine);
    }
  }
  FSteps.clear();
  OrderRuns(f->MonthlyCalendar1->SpecialDayList()->Lines().size());
  f->ListBox1->SetItemIndex(-1);
  f->ListBox1->SetTopIndex(0);
}

void ReportUnlistedLine(int StoreLine) {
  // The store line's number in the file: one more for every line the load left out before it.
  int line = StoreLine;
  for (int dropped : g_droppedLines)
    if (dropped <= line) ++line;
  MessageDlg(Format("%s の %d 行目は予定の形になっていないため、一覧に表示していません。（ファイルには残してあります）"_sj,
                    ScheduleFilePath(), line),
             mtError, {mbOK}, 0);
}

}  // namespace korinta
