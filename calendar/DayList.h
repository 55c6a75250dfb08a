#pragma once
// Day-list rules: the lines of a calendar's holiday and special-day lists, parsed into rules
// that name a set of days, and the day kinds, names and font the calendar views draw with.
//
// A line is split by the comma-text rules; its field count selects the form:
//   3  month, day, name                         (every year)
//   4  month, week, weekday, name               (every year)
//   5  year, mode, month, day, name
//   6  year, mode, month, week, weekday, name
//   7  from-year, to-year, month, day, weekday, week, name
// Mode "0" is the given year only, "1" every year up to it, "2" the year and every later one;
// any other mode text puts no limit on the year. Lines with any other field count give no rule.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"

// One parsed rule. 0 in DayOfMonth, MonthNumber, WeekdayNumber or WeekOfMonth means any value;
// a year bound that holds YearOpen is open.
class TBinaryDayListItem : public TObject {
 public:
  static constexpr int YearOpen = INT32_MIN;

  TBinaryDayListItem() = default;

  Byte DayOfMonth = 0;
  Byte MonthNumber = 0;
  Byte WeekdayNumber = 0;  // 1 = Sunday ... 7 = Saturday
  Byte WeekOfMonth = 0;    // week n is the days 7n - 6 ... 7n; looked at only with a weekday
  int YearFrom = YearOpen;
  int YearTo = YearOpen;
  AnsiString DayName;

  // Whether the rule names the date. A rule with a weekday converts the date to its day
  // number, so 1582-10-05 ... 14 raise EJuliusError there.
  virtual bool Match(int Y, Byte M, Byte D) const;
};

// A list of rules that owns them.
using TDayListRules = std::vector<std::unique_ptr<TBinaryDayListItem>>;

// Replaces Rules by the rules of Lines, in line order. A line with a field that must be an
// integer and is not gives no rule; every other line is still read, and then the first such
// failure raises EConvertError.
void ParseDayList(TDayListRules& Rules, const TStrings& Lines);
// The rule of one line; nullptr for a field count that gives no rule. A field that must be an
// integer and is not raises EConvertError.
std::unique_ptr<TBinaryDayListItem> ParseDayListLine(const AnsiString& Line);
// The rule of a line of the full form as schedule entries have it, "2001,2001,04,11,,,name"
// with a name that is the rest of the line as it stands, as ParseDayListLine gives it; nullptr
// for any other line. Raises nothing and uses no shared state.
std::unique_ptr<TBinaryDayListItem> ReadOneDateLine(const AnsiString& Line);

// Rules looked up by date. A rule of one date (equal year bounds, a month and a day, no
// weekday) is filed under that date; every other rule is tried for every date. The rules keep
// the order they were added in, which is their lines' order.
class TDayListIndex {
 public:
  void Clear();
  // Rule comes after every rule added before it; the index does not own it.
  void Add(const TBinaryDayListItem* Rule);
  void Remove(const TBinaryDayListItem* Rule);
  // Whether a rule names the date (the rules' Match).
  bool AnyMatch(int Y, Byte M, Byte D) const;
  // Appends the names of the rules naming the date, in their order.
  void AppendNames(int Y, Byte M, Byte D, std::vector<AnsiString>& Names) const;

 private:
  struct Filed {
    std::uint64_t order;
    const TBinaryDayListItem* rule;
  };
  static bool OneDate(const TBinaryDayListItem& Rule);
  static std::int64_t DateKey(int Y, Byte M, Byte D) {
    return (static_cast<std::int64_t>(Y) << 16) | (static_cast<std::int64_t>(M) << 8) | D;
  }
  std::unordered_map<std::int64_t, std::vector<Filed>> FByDate;
  std::vector<Filed> FOthers;
  std::uint64_t FNext = 0;
};

// The kinds of a day, one bit each.
enum TDayKind : Byte {
  dkSunday = 1,
  dkSaturday = 2,
  dkHoliday = 4,      // a holiday-list day or an equinox day
  dkFurikae = 8,      // a substitute holiday
  dkSpecialDay = 16,  // a special-day-list day
};

// A set of day kinds in one byte.
class TDayKinds {
 public:
  constexpr TDayKinds() = default;
  constexpr explicit TDayKinds(Byte bits) : FBits(bits) {}
  constexpr TDayKinds(TDayKind kind) : FBits(kind) {}

  constexpr bool Contains(TDayKind kind) const { return (FBits & kind) != 0; }
  constexpr void Include(TDayKind kind) { FBits = static_cast<Byte>(FBits | kind); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr Byte Bits() const { return FBits; }

  constexpr TDayKinds operator|(TDayKinds other) const { return TDayKinds(static_cast<Byte>(FBits | other.FBits)); }
  constexpr bool operator==(const TDayKinds&) const = default;

 private:
  Byte FBits = 0;
};

constexpr TDayKinds operator|(TDayKind a, TDayKind b) { return TDayKinds(a) | TDayKinds(b); }

// The indices of a calendar's seven fonts.
enum TCalExFontIndex : int {
  cfWeekday = 0,
  cfSaturday = 1,
  cfSunday = 2,
  cfDayOfWeek = 3,
  cfHoliday = 4,
  cfSpecialDay = 5,
  cfRokuyo = 6,
};

// The kinds of a date by a calendar's two rule lists and its two switches: the equinox days
// count as holidays when AutoEquinox is on, and with AutoFurikae on a Monday that is no holiday
// after a holiday Sunday is a substitute holiday. The date must be a real date.
TDayKinds DayKindOf(const TDayListRules& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                    int Y, Byte M, Byte D);

// The names of a date as one comma text: special-day names, holiday names, then the equinox
// day's name and the substitute holiday's when the switches allow them.
AnsiString DayNamesOf(const TDayListRules& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                      int Y, Byte M, Byte D);
// The same with the special-day rules looked up in an index.
TDayKinds DayKindOf(const TDayListIndex& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                    int Y, Byte M, Byte D);
AnsiString DayNamesOf(const TDayListIndex& Special, const TDayListRules& Holiday, bool AutoEquinox, bool AutoFurikae,
                      int Y, Byte M, Byte D);

// The font for a day of these kinds, by priority: special day, holiday or substitute holiday,
// Saturday or Sunday, plain weekday.
int DayFontIndexOf(TDayKinds Kinds);
