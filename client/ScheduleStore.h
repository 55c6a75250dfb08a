#pragma once
// The schedule store: "yotei.dat", the main window's monthly calendar's special-day list (the
// master, which the weekly and daily calendars share) and the sorted schedule list ListBox1.
// Every operation works on the main window's components (Form1).
//
//   entry line  2001,2001,04,11,,,[山田年休]   a line of the file and of the special-day lists
//   list line   2001年04月11日[山田年休]       an item of ListBox1, parsed back by byte positions
#include <vector>

#include "platform/rtl/AnsiString.h"

class TCustomCalendarEx;
class TStrings;

namespace korinta {

// An entry taken apart (or being built).
struct TData {
  AnsiString YearText;
  AnsiString MonthText;
  AnsiString DayText;
  AnsiString BracketText;  // "[" + name + text + "]"
  AnsiString EntryLine;    // the entry line rebuilt from the four fields above
};

// Folder + Name, with a "/" between them unless Folder's last byte is one.
AnsiString JoinPath(const AnsiString& Folder, const AnsiString& Name);

// The path of "yotei.dat" in the program's folder.
AnsiString ScheduleFilePath();

// Reads "yotei.dat" ahead on a thread of its own while the windows are made: its lines split and
// their rules parsed, then, once AllowSortingScheduleStoreAhead is called (the order follows the
// user's locale, which the application object sets up), its list lines made in the list's
// order. LoadScheduleStore and FillScheduleList take what was read, whatever shape its lines
// have, and report what the calendars or the list cannot take as reading it there would; a file
// that thread could not read whole (a pipe, a file without read rights) is read there as ever.
// Called once, at program start.
void ReadScheduleStoreAhead();
void AllowSortingScheduleStoreAhead();
// Whether the last LoadScheduleStore took what was read ahead.
bool ScheduleStoreWasReadAhead();
// About how many bytes of blocks a store file of FileBytes bytes takes once loaded.
size_t StoreHeapBytes(size_t FileBytes);
// Replaces the master list by the lines of "yotei.dat" when the file exists. A file that cannot
// be read, whose text ends early at a NUL byte, or with lines the calendars cannot read (left out
// of the master list) is kept from every later save of this run; the error is then raised (what
// could be read stays loaded).
void LoadScheduleStore();
// Writes the master list to "yotei.dat" (created or replaced whole). Raises the file error, or
// the refusal when the file could not be read at the load.
void SaveScheduleStore();
// Makes the other two calendars show Source's special-day list, one list shared by the three
// (Source: the monthly calendar after a load).
void ShareScheduleStore(TCustomCalendarEx* Source);
// Adds one list line per store line, in store order, each at its sorted place. A line with
// fewer than seven fields is left out. Returns the number (from 1) of the first store line left
// out, 0 when every line is listed.
int FillScheduleList();
// Clears ListBox1, then fills it; returns what FillScheduleList returns.
int RefillScheduleList();
// Takes a list line apart by its byte positions.
TData ParseScheduleListLine(const AnsiString& Line);
// The position of the first line of the weekly calendar's list equal to EntryLine with letter
// case ignored, or -1.
int FindScheduleEntry(const AnsiString& EntryLine);
// Deletes store line StorePos (in the weekly calendar's list, which the others share) and list
// item ListPos (none for -1). Does not save.
void RemoveScheduleEntry(int StorePos, int ListPos);

// Adding an entry: appended to the master list (parsed once for the three calendars) and its list
// line inserted at the place a refill would give it. Does not save. An entry the calendars
// cannot read raises their conversion error and changes nothing.
void AddScheduleEntry(const AnsiString& EntryLine);
// Removing the entry behind a list position: parsed, looked up, removed when found. Returns
// whether an entry was removed. Does not save.
bool RemoveListedEntry(int ListPos);

// The list line of an entry line (its fields 1, 3, 4 and 7); empty for a line of fewer than
// seven fields.
AnsiString ScheduleListLineOf(const AnsiString& EntryLine);
// The position of the store line equal to EntryLine byte for byte; failing that, the first one
// equal with letter case ignored; else -1.
int FindScheduleEntryExactFirst(const AnsiString& EntryLine);
// The same for the items of ListBox1.
int FindScheduleListLine(const AnsiString& Line);
// Removes the store line that FindScheduleEntryExactFirst finds for EntryLine and a list item
// equal to its list line. Returns whether a line was removed. Does not save.
bool RemoveStoredEntry(const AnsiString& EntryLine);

// A change made here (not relayed): the store operations from its making on are noted, and Save
// saves them; when the save fails, they are undone, so that the store and the list keep
// matching the file, and the error is raised.
struct TChangeStep;
class TLocalChange {
 public:
  TLocalChange();
  ~TLocalChange();
  TLocalChange(const TLocalChange&) = delete;
  TLocalChange& operator=(const TLocalChange&) = delete;
  void Save();

 private:
  void Undo();
  std::vector<TChangeStep>* FOuter;
  std::vector<TChangeStep> FSteps;
};

// The error box for a load that left store line StoreLine (from 1) out of the list: it names the
// line of the file that store line was read from.
void ReportUnlistedLine(int StoreLine);

}  // namespace korinta
