/*
 * Turns the lines of holiday and special-day lists into rules, and answers for one date its kinds,
 * its names and its font. ParseDayList passes each line to ParseDayListLine, which tries the
 * fixed-column one-date form of ReadOneDateLine before splitting the line into fields whose count
 * picks the form ReadRule reads. TBinaryDayListItem::Match tests a rule against a date.
 * TDayListIndex files one-date rules under their date, so the special-day list need not be scanned
 * rule by rule. DayKindOf and DayNamesOf combine the special-day rules, the holiday rules and the
 * equinox and substitute-holiday switches, and DayFontIndexOf turns the kinds into a font index.
 */
#include "calendar/DayList.h"

#include <algorithm>
#include <exception>

#include "calendar/Julius.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Month, day, weekday and week keep the low 8 bits of the number.
Byte ByteField(const AnsiString& field) { return static_cast<Byte>(StrToInt(field)); }

// The year limit of the 5- and 6-field forms; the year is read only for a mode that uses it.
void ReadYearLimit(TBinaryDayListItem& rule, const AnsiString& year, const AnsiString& mode) {
  // An unknown mode leaves both bounds open and never converts the year text, so a non-numeric
  // year then raises nothing.
  if (mode == "0") {
    rule.YearFrom = StrToInt(year);
    rule.YearTo = rule.YearFrom;
  } else if (mode == "1") {
    rule.YearTo = StrToInt(year);
  } else if (mode == "2") {
    rule.YearFrom = StrToInt(year);
  }
}

void ReadRule(TBinaryDayListItem& rule, const std::vector<AnsiString>& f) {
  // ParseDayListLine passes only 3 to 7 fields, so every count it passes has a case.
  switch (f.size()) {
    case 3:
      rule.MonthNumber = ByteField(f[0]);
      rule.DayOfMonth = ByteField(f[1]);
      rule.DayName = f[2];
      break;
    case 4:
      rule.MonthNumber = ByteField(f[0]);
      rule.WeekOfMonth = ByteField(f[1]);
      rule.WeekdayNumber = ByteField(f[2]);
      rule.DayName = f[3];
      break;
    case 5:
      rule.MonthNumber = ByteField(f[2]);
      rule.DayOfMonth = ByteField(f[3]);
      rule.DayName = f[4];
      // In the 5- and 6-field forms the year and its mode come first: "2005,1,5,3,name" gives
      // MonthNumber 5, DayOfMonth 3 and YearTo 2005, with YearFrom left open.
      ReadYearLimit(rule, f[0], f[1]);
      break;
    case 6:
      rule.MonthNumber = ByteField(f[2]);
      rule.WeekOfMonth = ByteField(f[3]);
      rule.WeekdayNumber = ByteField(f[4]);
      rule.DayName = f[5];
      ReadYearLimit(rule, f[0], f[1]);
      break;
    case 7:
      // Every numeric field of the full form may be empty and then keeps its initial value.
      if (!f[0].empty()) rule.YearFrom = StrToInt(f[0]);
      if (!f[1].empty()) rule.YearTo = StrToInt(f[1]);
      if (!f[2].empty()) rule.MonthNumber = ByteField(f[2]);
      if (!f[3].empty()) rule.DayOfMonth = ByteField(f[3]);
      // Here the weekday comes before the week, the reverse of the 4- and 6-field forms.
      if (!f[4].empty()) rule.WeekdayNumber = ByteField(f[4]);
      if (!f[5].empty()) rule.WeekOfMonth = ByteField(f[5]);
      rule.DayName = f[6];
      break;
  }
}

// Scans in list order and stops at the first rule that matches; a rule with a weekday can raise
// EJuliusError for a date in the 1582 gap.
bool AnyMatch(const TDayListRules& rules, int Y, Byte M, Byte D) {
  for (const auto& rule : rules)
    if (rule->Match(Y, M, D)) return true;
  return false;
}

bool IsEquinoxDay(int Y, Byte M, Byte D) { return IsVernalEquinoxDay(Y, M, D) || IsAutumnalEquinoxDay(Y, M, D); }

// A holiday by the holiday list or, with AutoEquinox on, as an equinox day.
bool IsHoliday(const TDayListRules& Holiday, bool AutoEquinox, int Y, Byte M, Byte D) {
  return AnyMatch(Holiday, Y, M, D) || (AutoEquinox && IsEquinoxDay(Y, M, D));
}

// A Monday that is no holiday itself, after a Sunday that is one.
bool FollowsHolidaySunday(const TDayListRules& Holiday, bool AutoEquinox, int J) {
  int y;
  Byte m, d;
  // Only the day before J is tested; the callers make J a Monday, so J - 1 is the Sunday.
  FromJulian(J - 1, y, m, d);
  return IsHoliday(Holiday, AutoEquinox, y, m, d);
}

}  // namespace

bool TBinaryDayListItem::Match(int Y, Byte M, Byte D) const {
  const bool fromOpen = YearFrom == YearOpen;
  const bool toOpen = YearTo == YearOpen;
  if (!fromOpen || !toOpen) {
    bool inside;
    // When YearTo is below YearFrom the range wraps: From 2010 and To 2005 match 2005 and earlier
    // and 2010 and later, but not 2007.
    if (fromOpen)
      inside = Y <= YearTo;
    else if (toOpen)
      inside = Y >= YearFrom;
    else if (YearTo >= YearFrom)
      inside = YearFrom <= Y && Y <= YearTo;
    else  // a wrapped range
      inside = Y >= YearFrom || Y <= YearTo;
    if (!inside) return false;
  }
  if (MonthNumber != 0 && M != MonthNumber) return false;
  if (DayOfMonth != 0 && D != DayOfMonth) return false;
  // The weekday is computed only for a rule that asks for one, so a rule without a weekday never
  // converts the date and never raises.
  if (WeekdayNumber == 0) return true;
  if (JulianWeekday(ToJulian(Y, M, D)) != WeekdayNumber) return false;
  if (WeekOfMonth == 0) return true;
  // Day 15 gives (15 - 1) / 7 + 1 = 3, so a third-Monday rule matches only a Monday from the 15th
  // to the 21st.
  return (D - 1) / 7 + 1 == WeekOfMonth;
}

namespace {

// The value of Count decimal digits at From, or -1 when a byte there is no digit.
int DigitsValue(const AnsiString& S, size_t From, size_t Count) {
  // The caller checks the line length first, so every index read here lies inside S.
  int v = 0;
  for (size_t i = From; i < From + Count; ++i) {
    if (S[i] < '0' || S[i] > '9') return -1;
    v = v * 10 + (S[i] - '0');
  }
  return v;
}

}  // namespace

std::unique_ptr<TBinaryDayListItem> ReadOneDateLine(const AnsiString& Line) {
  // Fixed columns: years at 0 and 5, month at 10, day at 13, three empty fields at 15, and the
  // name from 18, which must not begin with a quote.
  if (Line.size() < 19 || Line[4] != ',' || Line[9] != ',' || Line[12] != ',' || Line.compare(15, 3, ",,,") != 0 ||
      Line[18] == '"')
    return nullptr;
  const int from = DigitsValue(Line, 0, 4), to = DigitsValue(Line, 5, 4), month = DigitsValue(Line, 10, 2),
            day = DigitsValue(Line, 13, 2);
  if (from < 0 || to < 0 || month < 0 || day < 0) return nullptr;
  // Rejecting spaces, control bytes and commas keeps this path to names taken as they stand; any
  // other line falls through to the general parse.
  for (size_t i = 18; i < Line.size(); ++i) {
    const auto c = static_cast<unsigned char>(Line[i]);
    if (c <= 0x20 || c == ',') return nullptr;
  }
  // Weekday and week stay 0, as empty fields leave them in ReadRule's full form.
  auto rule = std::make_unique<TBinaryDayListItem>();
  rule->YearFrom = from;
  rule->YearTo = to;
  rule->MonthNumber = static_cast<Byte>(month);
  rule->DayOfMonth = static_cast<Byte>(day);
  rule->DayName.assign(Line, 18);
  return rule;
}

std::unique_ptr<TBinaryDayListItem> ParseDayListLine(const AnsiString& Line) {
  // The fixed-column form raises nothing, so only the general path can throw EConvertError.
  if (auto rule = ReadOneDateLine(Line)) return rule;
  const std::vector<AnsiString> fields = SplitCommaText(Line);
  // A count outside 3 to 7 gives nullptr, which ParseDayList skips without counting it as a
  // failure.
  if (fields.size() < 3 || fields.size() > 7) return nullptr;
  auto rule = std::make_unique<TBinaryDayListItem>();
  // If StrToInt throws inside ReadRule, the half-filled rule is freed as the exception leaves this
  // function.
  ReadRule(*rule, fields);
  return rule;
}

void ParseDayList(TDayListRules& Rules, const TStrings& Lines) {
  // Because Rules is cleared first, the rethrow at the end leaves Rules holding exactly the lines
  // that parsed. Only EConvertError is caught; any other exception ends the loop at once.
  Rules.clear();
  // A line that fails gives no rule: a half-read rule would match far more days than its line
  // names. The other lines are still read, and the first failure is passed on at the end.
  std::exception_ptr failure;
  for (int i = 0, n = Lines.Count(); i < n; ++i) {
    std::unique_ptr<TBinaryDayListItem> rule;
    try {
      rule = ParseDayListLine(Lines.Get(i));
    } catch (const EConvertError&) {
      if (!failure) failure = std::current_exception();
      continue;
    }
    if (rule) Rules.push_back(std::move(rule));
  }
  if (failure) std::rethrow_exception(failure);
}

// ---- TDayListIndex

bool TDayListIndex::OneDate(const TBinaryDayListItem& Rule) {
  // Such a rule matches exactly one date: with no weekday Match ignores the week, and equal closed
  // bounds fix the year, so the date key alone decides.
  return Rule.YearFrom != TBinaryDayListItem::YearOpen && Rule.YearFrom == Rule.YearTo && Rule.MonthNumber != 0 &&
         Rule.DayOfMonth != 0 && Rule.WeekdayNumber == 0;
}

void TDayListIndex::Clear() {
  FByDate.clear();
  FOthers.clear();
  FNext = 0;
}

void TDayListIndex::Add(const TBinaryDayListItem* Rule) {
  // Order grows with every Add, so each list holds its entries in ascending order, which
  // AppendNames relies on.
  const Filed f{FNext++, Rule};
  if (OneDate(*Rule))
    FByDate[DateKey(Rule->YearFrom, Rule->MonthNumber, Rule->DayOfMonth)].push_back(f);
  else
    FOthers.push_back(f);
}

void TDayListIndex::Remove(const TBinaryDayListItem* Rule) {
  auto drop = [Rule](std::vector<Filed>& v) {
    v.erase(std::find_if(v.begin(), v.end(), [Rule](const Filed& f) { return f.rule == Rule; }));
  };
  // Rule must have been added and its fields left unchanged since then, so OneDate and DateKey
  // lead back to where Add put it.
  if (!OneDate(*Rule)) {
    drop(FOthers);
    return;
  }
  const auto it = FByDate.find(DateKey(Rule->YearFrom, Rule->MonthNumber, Rule->DayOfMonth));
  drop(it->second);
  // An empty bucket is dropped because AnyMatch takes any present key as a match.
  if (it->second.empty()) FByDate.erase(it);
}

bool TDayListIndex::AnyMatch(int Y, Byte M, Byte D) const {
  // A filed rule matches by its key alone, so a present key answers true without calling Match.
  if (FByDate.count(DateKey(Y, M, D)) != 0) return true;
  for (const Filed& f : FOthers)
    if (f.rule->Match(Y, M, D)) return true;
  return false;
}

void TDayListIndex::AppendNames(int Y, Byte M, Byte D, std::vector<AnsiString>& Names) const {
  const auto it = FByDate.find(DateKey(Y, M, D));
  const std::vector<Filed>* filed = it == FByDate.end() ? nullptr : &it->second;
  size_t i = 0;
  for (const Filed& f : FOthers) {
    if (!f.rule->Match(Y, M, D)) continue;
    // Merges by order, with filed entries older than the matching rule going first. Filed orders 0
    // and 3 and a matching unfiled rule of order 2 give the names 0, 2, 3.
    for (; filed && i < filed->size() && (*filed)[i].order < f.order; ++i) Names.push_back((*filed)[i].rule->DayName);
    Names.push_back(f.rule->DayName);
  }
  // Filed entries newer than every match go last, or all of them when no unfiled rule matches.
  for (; filed && i < filed->size(); ++i) Names.push_back((*filed)[i].rule->DayName);
}

namespace {

TDayKinds KindsOf(bool Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae, int Y, Byte M,
                  Byte D) {
  // Rules have no side effects, so the first match of a list decides its kind.
  TDayKinds kinds;
  if (Special) kinds.Include(dkSpecialDay);
  if (AnyMatch(Holiday, Y, M, D)) kinds.Include(dkHoliday);
  const int J = ToJulian(Y, M, D);
  const Byte w = JulianWeekday(J);
  if (w == 1) kinds.Include(dkSunday);
  if (w == 7) kinds.Include(dkSaturday);
  if (AutoEquinox && IsEquinoxDay(Y, M, D)) kinds.Include(dkHoliday);
  // Both holiday sources are in kinds by now, so the Monday is tested against list holidays and
  // equinox days alike.
  if (AutoFurikae && w == 2 && !kinds.Contains(dkHoliday) && FollowsHolidaySunday(Holiday, AutoEquinox, J))
    kinds.Include(dkFurikae);
  return kinds;
}

// Names holds the special-day names already.
AnsiString NamesOf(std::vector<AnsiString>& names, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                   int Y, Byte M, Byte D) {
  for (const auto& rule : Holiday)
    if (rule->Match(Y, M, D)) names.push_back(rule->DayName);
  if (AutoEquinox) {
    // At most one equinox name is added.
    if (IsVernalEquinoxDay(Y, M, D))
      names.push_back("春分の日"_sj);
    else if (IsAutumnalEquinoxDay(Y, M, D))
      names.push_back("秋分の日"_sj);
  }
  if (AutoFurikae) {
    const int J = ToJulian(Y, M, D);
    // Holiday status is worked out again with the same test KindsOf uses, so names and kinds
    // agree.
    if (JulianWeekday(J) == 2 && !IsHoliday(Holiday, AutoEquinox, Y, M, D) &&
        FollowsHolidaySunday(Holiday, AutoEquinox, J))
      names.push_back("振替休日"_sj);
  }
  return JoinCommaText(names);
}

}  // namespace

TDayKinds DayKindOf(const TDayListRules& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                    int Y, Byte M, Byte D) {
  return KindsOf(AnyMatch(Special, Y, M, D), Holiday, AutoEquinox, AutoFurikae, Y, M, D);
}

TDayKinds DayKindOf(const TDayListIndex& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                    int Y, Byte M, Byte D) {
  return KindsOf(Special.AnyMatch(Y, M, D), Holiday, AutoEquinox, AutoFurikae, Y, M, D);
}

AnsiString DayNamesOf(const TDayListRules& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                      int Y, Byte M, Byte D) {
  std::vector<AnsiString> names;
  for (const auto& rule : Special)
    if (rule->Match(Y, M, D)) names.push_back(rule->DayName);
  return NamesOf(names, Holiday, AutoEquinox, AutoFurikae, Y, M, D);
}

AnsiString DayNamesOf(const TDayListIndex& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                      int Y, Byte M, Byte D) {
  std::vector<AnsiString> names;
  Special.AppendNames(Y, M, D, names);
  return NamesOf(names, Holiday, AutoEquinox, AutoFurikae, Y, M, D);
}

int DayFontIndexOf(TDayKinds Kinds) {
  int font = cfWeekday;
  // Later steps override earlier ones: a Sunday holiday gets cfHoliday, and a special day gets
  // cfSpecialDay whatever else it is.
  if (Kinds.Contains(dkSaturday))
    font = cfSaturday;
  else if (Kinds.Contains(dkSunday))
    font = cfSunday;
  if (Kinds.Contains(dkHoliday) || Kinds.Contains(dkFurikae)) font = cfHoliday;
  if (Kinds.Contains(dkSpecialDay)) font = cfSpecialDay;
  return font;
}
