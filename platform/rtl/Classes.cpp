/*
 * Implements the list rules (comma text and text lines) and the string-list classes. TStrings
 * builds every operation on Count, Get, Insert, Delete and Clear, and TStringList keeps the lines
 * in a vector. InBatch brackets work with BeginUpdate and EndUpdate, and FUpdateCount lets batches
 * nest. TStringList::Changed stays silent while the count is above zero, and the outermost
 * EndUpdate fires OnChange once. An index that holds no line raises through ListIndexError.
 */
#include "platform/rtl/Classes.h"

#include "platform/rtl/SysUtils.h"

// The base class accepts no source. Overrides handle the kinds they know and fall back here for
// the rest.
void TPersistent::Assign(TPersistent* Source) { throw EConvertError("代入できません"_sj); }

void ListIndexError(int Index) { throw EStringListError(Format("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"_sj, Index)); }

// ---- list rules

namespace {
// NUL is not a blank, so the skip loops stop at the end of the text.
inline bool IsBlank(unsigned char c) { return c >= 1 && c <= 0x20; }
}  // namespace

std::vector<AnsiString> SplitCommaText(const AnsiString& Value) {
  std::vector<AnsiString> fields;
  // Day-list lines and schedule entries have up to seven fields: one allocation for them.
  fields.reserve(8);
  // Reading through c_str makes the terminating NUL, or any embedded NUL, end every loop.
  // Comparing bytes as unsigned keeps Shift-JIS bytes above 0x7F from being taken as blanks.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Value.c_str());
  while (IsBlank(*p)) ++p;
  while (*p != 0) {
    AnsiString field;
    // Inside quotes a doubled quote gives one quote: "a""b",c splits into a"b and c.
    if (*p == '"') {
      ++p;
      for (;;) {
        if (*p == 0) break;  // no closing quote: the field runs to the end of the text
        if (*p == '"') {
          if (p[1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field += static_cast<char>(*p++);
      }
    } else {
      // A bare field ends at the first byte at or below 0x20 or at a comma, so a b splits into two
      // fields, a and b.
      const unsigned char* start = p;
      while (*p > 0x20 && *p != ',') ++p;
      field.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    }
    fields.push_back(std::move(field));
    while (IsBlank(*p)) ++p;
    // Only one comma is consumed here. In a,,b the second comma starts an empty bare field, giving
    // a, empty, b. A trailing comma adds no field.
    if (*p == ',') {
      do ++p;
      while (IsBlank(*p));
    }
  }
  return fields;
}

AnsiString JoinCommaText(const std::vector<AnsiString>& Items) {
  // An empty text splits into no fields, so a lone empty item is written as a pair of quotes to
  // read back as one field.
  if (Items.size() == 1 && Items[0].empty()) return "\"\"";
  AnsiString out;
  for (size_t i = 0; i < Items.size(); ++i) {
    const AnsiString& s = Items[i];
    bool quote = false;
    // The unsigned byte test leaves bytes above 0x7F unquoted. Quoting is triggered only by
    // blanks, control bytes, quotes and commas.
    for (unsigned char c : s)
      if (c <= 0x20 || c == '"' || c == ',') {
        quote = true;
        break;
      }
    if (i) out += ',';
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      // Quotes are doubled, matching the rule SplitCommaText undoes.
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<AnsiString> SplitTextLines(std::string_view Value) {
  // Everything after the first NUL is dropped before splitting.
  size_t end = Value.find('\0');
  if (end != std::string_view::npos) Value = Value.substr(0, end);
  // Each line as it ends: at a CR, an LF, a CR LF or the end of the text.
  auto each = [Value](auto&& Line) {
    size_t i = 0, n = Value.size();
    while (i < n) {
      size_t start = i;
      while (i < n && Value[i] != '\r' && Value[i] != '\n') ++i;
      Line(Value.substr(start, i - start));
      // CR then LF counts as one line end, but LF then CR counts as two. A final line end adds no
      // empty line, so a CR LF yields just a.
      if (i < n && Value[i] == '\r') ++i;
      if (i < n && Value[i] == '\n') ++i;
    }
  };
  size_t count = 0;
  each([&count](std::string_view) { ++count; });
  std::vector<AnsiString> lines;
  lines.reserve(count);
  each([&lines](std::string_view Line) { lines.emplace_back(Line); });
  return lines;
}

// ---- TStrings

void TStrings::Put(int Index, const AnsiString& S) {
  // Delete and Insert run as one batch, so a list that notifies does so once.
  InBatch(*this, [&] {
    Delete(Index);
    Insert(Index, S);
  });
}

// Insert at Count appends; the returned index is the new line's place.
int TStrings::Add(const AnsiString& S) {
  int index = Count();
  Insert(index, S);
  return index;
}

void TStrings::AddStrings(const TStrings& Strings) {
  InBatch(*this, [&] {
    for (int i = 0, n = Strings.Count(); i < n; ++i) Add(Strings.Get(i));
  });
}

int TStrings::IndexOf(const AnsiString& S) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (AnsiSameText(Get(i), S)) return i;
  return -1;
}

AnsiString TStrings::CommaText() const {
  std::vector<AnsiString> items;
  items.reserve(static_cast<size_t>(Count()));
  for (int i = 0, n = Count(); i < n; ++i) items.push_back(Get(i));
  return JoinCommaText(items);
}

// Clears and adds each line inside one batch. TStringList overrides this to take the vector whole.
void TStrings::ReplaceLines(std::vector<AnsiString>&& Lines) {
  InBatch(*this, [&] {
    Clear();
    for (auto& l : Lines) Add(l);
  });
}

void TStrings::SetCommaText(const AnsiString& Value) { ReplaceLines(SplitCommaText(Value)); }

// Every line gets CR LF, so an empty list gives an empty string, and SetText reads this text back
// line for line.
AnsiString TStrings::Text() const {
  AnsiString out;
  for (int i = 0, n = Count(); i < n; ++i) {
    out += Get(i);
    out += "\r\n";
  }
  return out;
}

void TStrings::SetText(const AnsiString& Value) { ReplaceLines(SplitTextLines(Value)); }

void TStrings::LoadFromFile(const AnsiString& FileName) { SetText(LoadFileBytes(FileName)); }

void TStrings::SaveToFile(const AnsiString& FileName) const { SaveFileBytes(FileName, Text()); }

void TStrings::Assign(TPersistent* Source) {
  // A source that is not a string list falls through to the base, which raises.
  if (auto* s = dynamic_cast<TStrings*>(Source)) {
    Assign(*s);
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::Assign(const TStrings& Source) {
  // Assigning a list to itself changes nothing and fires no notification.
  if (&Source == this) return;
  std::vector<AnsiString> lines;
  lines.reserve(static_cast<size_t>(Source.Count()));
  for (int i = 0, n = Source.Count(); i < n; ++i) lines.push_back(Source.Get(i));
  ReplaceLines(std::move(lines));
}

void TStrings::BeginUpdate() {
  // Only the first of nested calls reports the start of an update.
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate leaves the count at zero and does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

// ---- TStringList

AnsiString TStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TStringList::Put(int Index, const AnsiString& S) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FItems[static_cast<size_t>(Index)] = S;
  Changed();
}

void TStringList::Insert(int Index, const AnsiString& S) {
  // Index equal to Count is allowed here and appends.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FItems.insert(FItems.begin() + Index, S);
  Changed();
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no notification.
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

AnsiString TStringList::Text() const {
  size_t size = 0;
  // Each line adds its bytes plus two for CR LF: lines ab and c reserve 7 bytes.
  for (const AnsiString& l : FItems) size += l.size() + 2;
  AnsiString out;
  out.reserve(size);
  // The lines' bytes lie wherever each line was made: each is fetched a few lines ahead.
  for (size_t i = 0, n = FItems.size(); i < n; ++i) {
    // The i + 8 < n test keeps the fetched index inside the vector.
    if (i + 8 < n) __builtin_prefetch(FItems[i + 8].data());
    out += FItems[i];
    out += "\r\n";
  }
  return out;
}

void TStringList::ReplaceLines(std::vector<AnsiString>&& Lines) {
  // The lines taken over whole: the same batch as clearing and adding each, one notification.
  InBatch(*this, [&] {
    // Lines is moved from, so the caller's vector is left in a moved-from state.
    if (!FItems.empty() || !Lines.empty()) FItems = std::move(Lines);
  });
}

void TStringList::SetUpdateState(bool Updating) {
  // The outermost EndUpdate arrives with the count at zero, so Changed fires OnChange once for the
  // batch.
  if (!Updating) Changed();
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}
