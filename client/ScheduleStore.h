#pragma once
// The schedule store: "yotei.dat", the main window's monthly calendar's special-day list (the
// master copy, with equal copies in the weekly and daily calendars) and the sorted schedule
// list ListBox1. Every operation works on the main window's components (Form1).
//
//   entry line  2001,2001,04,11,,,[山田年休]   a line of the file and of the special-day lists
//   list line   2001年04月11日[山田年休]       an item of ListBox1, parsed back by byte positions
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

// Replaces the master list by the lines of "yotei.dat" when the file exists. A file that cannot
// be read, whose text ends early at a NUL byte, or with lines the calendars cannot read (left out
// of the master list) is kept from every later save of this run; the error is then raised (what
// could be read stays loaded).
void LoadScheduleStore();
// Writes the master list to "yotei.dat" (created or replaced whole). Raises the file error, or
// the refusal when the file could not be read at the load.
void SaveScheduleStore();
// Gives the other two calendars copies of Source's special-day list (Source: the monthly
// calendar after an addition or a load, the weekly one after a removal).
void ShareScheduleStore(TCustomCalendarEx* Source);
// Adds one list line per store line, in store order, each at its sorted place. A line with
// fewer than seven fields is left out. Returns the number (from 1) of the first line left out,
// 0 when every line is listed.
int FillScheduleList();
// Clears ListBox1, then fills it; returns what FillScheduleList returns.
int RefillScheduleList();
// Takes a list line apart by its byte positions.
TData ParseScheduleListLine(const AnsiString& Line);
// The position of the first line of the weekly calendar's list equal to EntryLine with letter
// case ignored, or -1.
int FindScheduleEntry(const AnsiString& EntryLine);
// Deletes store line StorePos (in the weekly calendar's list, then shared) and list item
// ListPos. Does not save.
void RemoveScheduleEntry(int StorePos, int ListPos);

// Adding an entry: appended to the master list, shared, the list refilled. Does not save. An
// entry the calendars cannot read raises their conversion error and changes nothing.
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

// Saves a change made here (not relayed); when the save fails, the store and the list go back to
// Before (the store as it was before the change), so that they keep matching the file, and the
// error is raised.
void SaveLocalChange(const TStrings& Before);

// The error box for a load that left store line LineNumber (from 1) out of the list.
void ReportUnlistedLine(int LineNumber);

}  // namespace korinta
