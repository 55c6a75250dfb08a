#pragma once
// The calendar controls: a month grid, a week list and a one-day sheet over a common base.
//
// Each control keeps the complete picture of its client area in an off-screen bitmap. Every
// change (selected day, lists, fonts, colours, switches, size, a view's own settings) renders
// the whole picture once into that bitmap; painting the window only copies it and the
// background is never erased. Nothing is drawn while the control has no window.
#include <array>
#include <functional>
#include <memory>

#include "calendar/DayList.h"
#include "calendar/Julius.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/EnumNames.h"

KORINTA_ENUM(TDayOfWeek, Byte, dowSun, dowMon, dowTue, dowWed, dowThu, dowFri, dowSat);

using TDayChangeEvent = std::function<void(TObject* Sender, int Y, Byte M, Byte D)>;

class TCustomCalendarEx;

// The seven fonts of a calendar, by day kind (indices as TCalExFontIndex). Any change of any
// of them makes the owner render and repaint.
class TCalExFonts : public TPersistent {
 public:
  static constexpr int FontCount = 7;

  explicit TCalExFonts(TCustomCalendarEx* AOwner);
  ~TCalExFonts() override;
  TCalExFonts(const TCalExFonts&) = delete;
  TCalExFonts& operator=(const TCalExFonts&) = delete;

  TFont* GetFont(int Index) const;
  // Copies Font into the font of Index, or into all seven when Synchronize is on.
  void SetFont(int Index, const TFont* Font);

  TFont* Weekday() const { return GetFont(cfWeekday); }
  TFont* Saturday() const { return GetFont(cfSaturday); }
  TFont* Sunday() const { return GetFont(cfSunday); }
  TFont* DayOfWeek() const { return GetFont(cfDayOfWeek); }
  TFont* Holiday() const { return GetFont(cfHoliday); }
  TFont* SpecialDay() const { return GetFont(cfSpecialDay); }
  TFont* Rokuyo() const { return GetFont(cfRokuyo); }
  void SetWeekday(const TFont* Value) { SetFont(cfWeekday, Value); }
  void SetSaturday(const TFont* Value) { SetFont(cfSaturday, Value); }
  void SetSunday(const TFont* Value) { SetFont(cfSunday, Value); }
  void SetDayOfWeek(const TFont* Value) { SetFont(cfDayOfWeek, Value); }
  void SetHoliday(const TFont* Value) { SetFont(cfHoliday, Value); }
  void SetSpecialDay(const TFont* Value) { SetFont(cfSpecialDay, Value); }
  void SetRokuyo(const TFont* Value) { SetFont(cfRokuyo, Value); }

  bool Synchronize() const { return FSynchronize; }
  void SetSynchronize(bool Value) { FSynchronize = Value; }

  // The change notification of every font.
  void FontChanged(TObject* Sender);

 private:
  TCustomCalendarEx* FOwner;
  std::array<std::unique_ptr<TFont>, FontCount> FFonts;
  bool FSynchronize = false;
};

class TCustomCalendarEx : public TCustomControl {
 public:
  explicit TCustomCalendarEx(TComponent* AOwner);
  ~TCustomCalendarEx() override;

  TCalExFonts* Fonts() const { return FFonts.get(); }

  // The selected day as a Julian day number. SetJuliusDay is the only path that changes it:
  // an equal value does nothing; otherwise the control renders, repaints at once, and then
  // fires OnDayChange with the new date.
  int JuliusDay() const { return FJuliusDay; }
  void SetJuliusDay(int Value);
  int GetYear() const;
  Byte GetMonth() const;
  Byte GetDay() const;
  int Year() const { return GetYear(); }
  Byte Month() const { return GetMonth(); }
  Byte Day() const { return GetDay(); }
  // Change one part of the selected date; a combination that is no real date is ignored.
  void SetYear(int Value);
  void SetMonth(Byte Value);
  void SetDay(Byte Value);
  // No validation: month 0 or 13 and days past the month's end roll over.
  void SetDate(int Y, Byte M, Byte D);
  void GoToday();
  void NextDay();
  void PrevDay();
  void NextWeek();
  void PrevWeek();
  // The same day number in the next or previous month, clamped to that month's length.
  void NextMonth();
  void PrevMonth();

  // The control's own lists; the setters copy the lines of Value. A control whose special-day
  // list is shared (below) leaves the sharing when its list is set from another one.
  TStringList* HolidayList() const { return FHolidayList.get(); }
  TStringList* SpecialDayList() const;
  void SetHolidayList(const TStrings* Value);
  void SetSpecialDayList(const TStrings* Value);
  const TDayListRules& HolidayRules() const { return FHolidayRules; }
  const TDayListRules& SpecialDayRules() const;
  // Replaces the special-day lines by Lines as SpecialDayList()->SetText would, with their rules
  // parsed already: Rules[i] is line i's rule, nullptr where the line gives none, and Index
  // holds those rules, added in line order.
  void SetParsedSpecialDays(std::vector<AnsiString> Lines, std::vector<std::unique_ptr<TBinaryDayListItem>> Rules,
                            TDayListIndex Index);

  // The special-day list of Source shown here too: one list, its rules parsed once, every
  // change of it reaching both controls. Renders and repaints (also when already shared).
  void ShareSpecialDayList(TCustomCalendarEx* Source);
  bool SharesSpecialDayList(const TCustomCalendarEx* Other) const;
  // Appends Line to the special-day list and its rule to the rules, parsing no other line;
  // every control showing the list and a day the rule names renders and repaints (the others'
  // pictures stay as they are). A field that must be an integer and is not raises
  // EConvertError before anything changes.
  void AddSpecialDay(const AnsiString& Line);
  // Deletes line Index of the special-day list and its rule, the same way (an index that holds
  // no line raises the list-index error).
  void DeleteSpecialDay(int Index);

  // The background of the whole control.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool AutoEquinox() const { return FAutoEquinox; }
  void SetAutoEquinox(bool Value);
  bool AutoFurikae() const { return FAutoFurikae; }
  void SetAutoFurikae(bool Value);

  // The off-screen picture of the client area.
  TBitmap* Bitmap() const { return FBitmap.get(); }

  TDayChangeEvent OnDayChange;

  // Draws the whole client area into Bitmap; does nothing without a window.
  virtual void RenderBitmap();
  virtual void DoDayChange(int Y, Byte M, Byte D);
  // Parses both lists again, holidays first.
  virtual void RebuildDayLists();
  // The day numbers of the first and the last day the picture shows (none when First > Last).
  virtual void ShownDays(int& First, int& Last);
  // Appends the shown days Rule names, as day numbers; false when a day cannot be matched on.
  bool ShownDaysOf(const TBinaryDayListItem& Rule, std::vector<int>& Days);
  // The day-kind operations; the date must be a real date.
  virtual TDayKinds GetDayKind(int Y, Byte M, Byte D);
  virtual TFont* GetDayFont(int Y, Byte M, Byte D);
  virtual void GetDayNames(int Y, Byte M, Byte D, AnsiString& Names);

  // The change notification of both lists.
  void ListsChanged(TObject* Sender);

  void Loaded() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void WMSize(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  // Renders and repaints at once.
  void Redraw();
  // Renders again what shows the days Rule names (the whole picture here), and repaints at once.
  virtual void RedrawDaysOf(const TBinaryDayListItem& Rule);
  // Stores Value in Field and redraws, when it differs.
  template <class T>
  void Change(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Redraw();
  }

 private:
  // Selects Y-M-D when it is a real date, and redraws.
  void SelectRealDate(int Y, Byte M, Byte D);
  // Whether Rule names a day the picture shows (false for no rule).
  bool ShowsDayOf(const TBinaryDayListItem* Rule);
  struct TSpecialDays;
  // A special-day list of this control's own.
  void OwnSpecialDays();
  void LeaveSpecialDays();

  std::unique_ptr<TCalExFonts> FFonts;
  int FJuliusDay = 0;
  std::unique_ptr<TStringList> FHolidayList;
  std::shared_ptr<TSpecialDays> FSpecial;
  TColor FColor = clWindow;
  bool FAutoEquinox = true;
  bool FAutoFurikae = true;
  TDayListRules FHolidayRules;
  std::unique_ptr<TBitmap> FBitmap;
};

// The month of the selected day as a grid of seven columns: a header row of weekday names and
// four to six week rows.
class TMonthlyCalendar : public TCustomCalendarEx {
 public:
  explicit TMonthlyCalendar(TComponent* AOwner);

  TDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TDayOfWeek Value);
  bool ShowNeighbor() const { return FShowNeighbor; }
  void SetShowNeighbor(bool Value);
  TColor NeighborColor() const { return FNeighborColor; }
  void SetNeighborColor(TColor Value);
  bool NeighborJump() const { return FNeighborJump; }
  void SetNeighborJump(bool Value) { FNeighborJump = Value; }
  bool AutoResize() const { return FAutoResize; }
  void SetAutoResize(bool Value);
  bool FirstRowFirstDay() const { return FFirstRowFirstDay; }
  void SetFirstRowFirstDay(bool Value);
  bool LastRowLastDay() const { return FLastRowLastDay; }
  void SetLastRowLastDay(bool Value);
  TColor DayOfWeekBkColor() const { return FDayOfWeekBkColor; }
  void SetDayOfWeekBkColor(TColor Value);
  bool ShowRokuyo() const { return FShowRokuyo; }
  void SetShowRokuyo(bool Value);

  // Rows of the grid including the header row (5, 6 or 7).
  virtual int RowCount();
  // The day number of column 0 of week row 1.
  virtual int FirstCellJulianDay();
  // Rect's right and bottom edges are exclusive.
  virtual void DrawCell(int Col, int Row, const TRect& Rect);
  // The cell drawn under a client point; points off the client area go to the nearest cell.
  virtual void CellFromPoint(int X, int Y, int& Col, int& Row);
  // The rectangle of a cell as the rendering lays it out.
  TRect CellRect(int Col, int Row);

  void RenderBitmap() override;
  void ShownDays(int& First, int& Last) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 protected:
  // Draws again only the cells of the days Rule names: each cell's picture is its own.
  void RedrawDaysOf(const TBinaryDayListItem& Rule) override;

 private:
  TDayOfWeek FFirstDayOfWeek = dowSun;
  bool FShowNeighbor = false;
  TColor FNeighborColor = clSilver;
  bool FNeighborJump = false;
  bool FAutoResize = true;
  bool FFirstRowFirstDay = false;
  bool FLastRowLastDay = false;
  TColor FDayOfWeekBkColor = clNavy;
  bool FShowRokuyo = false;
};

// The week of the selected day as seven rows, one day each.
class TWeeklyCalendar : public TCustomCalendarEx {
 public:
  explicit TWeeklyCalendar(TComponent* AOwner);

  TDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TDayOfWeek Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);

  // The day number of the top row.
  virtual int WeekStartJulianDay();
  virtual void DrawRow(int Index, const TRect& Rect);
  // The rectangle of a row as the rendering lays it out.
  TRect RowRect(int Index);

  void RenderBitmap() override;
  void ShownDays(int& First, int& Last) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  TDayOfWeek FFirstDayOfWeek = dowSun;
  TColor FBorderColor = clInfoText;
};

// The selected day as a tear-off sheet: date line, large day number, names of the day.
class TDailyCalendar : public TCustomCalendarEx {
 public:
  explicit TDailyCalendar(TComponent* AOwner);

  void RenderBitmap() override;
  void ShownDays(int& First, int& Last) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// Makes the three controls creatable from stored form descriptions, with their published
// properties. Call once at program start; calling again does no harm.
void RegisterCalExClasses();
