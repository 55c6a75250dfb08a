// The values of a description and the filer's property definitions.
#include "platform/forms/Streaming.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Sjis.h"

namespace {
// Names a value kind for the read error raised when a typed view is asked of a value of another
// kind.
const char* KindName(TValueKind k) {
  switch (k) {
    case vaInteger: return "integer";
    case vaFloat: return "float";
    case vaString: return "string";
    case vaIdent: return "identifier";
    case vaSet: return "set";
    case vaList: return "list";
    case vaBinary: return "binary";
    case vaCollection: return "collection";
  }
  return "?";
}
}  // namespace

// Every value error carries the value's own line, not the reader's.
void streaming_detail::Fail(const TValue& Value, const AnsiString& Message) {
  throw EReadError(Format("%d 行: 値 %s が正しくありません"_sj, Value.Line, Message));
}

namespace {
int MemberIndex(const TValue& Value, const std::vector<const char*>& Names, const AnsiString& Id) {
  int i = -1;
  for (std::size_t k = 0; k < Names.size(); ++k)
    if (AnsiSameText(Id, Names[k])) i = static_cast<int>(k);
  if (i < 0) streaming_detail::Fail(Value, Id);
  return i;
}
}  // namespace

int streaming_detail::EnumIndex(const TValue& Value, const std::vector<const char*>& Names) {
  return MemberIndex(Value, Names, Value.AsIdent());
}

std::uint64_t streaming_detail::SetBits(const TValue& Value, const std::vector<const char*>& Names) {
  if (Value.Kind != vaSet) Fail(Value, "[…]");
  std::uint64_t bits = 0;
  // With Names {"biSystemMenu", "biMinimize", "biMaximize"}, [biMaximize, biSystemMenu] sets bits
  // 2 and 0, giving 5; an empty set gives 0, and any unknown member fails the read.
  for (const AnsiString& id : Value.Idents) bits |= std::uint64_t{1} << MemberIndex(Value, Names, id);
  return bits;
}

long long TValue::AsInteger() const {
  if (Kind == vaInteger) return Int;
  streaming_detail::Fail(*this, KindName(Kind));
}

double TValue::AsFloat() const {
  if (Kind == vaFloat) return Float;
  // An integer is accepted where a float is wanted, so a stored 2 reads as 2.0.
  if (Kind == vaInteger) return static_cast<double>(Int);
  streaming_detail::Fail(*this, KindName(Kind));
}

bool TValue::AsBoolean() const {
  if (Kind == vaIdent) {
    // Only the identifiers True and False, in any letter case, are accepted; a quoted string
    // fails.
    if (AnsiSameText(Str, "True")) return true;
    if (AnsiSameText(Str, "False")) return false;
    streaming_detail::Fail(*this, Str);
  }
  streaming_detail::Fail(*this, KindName(Kind));
}

const AnsiString& TValue::AsString() const {
  if (Kind == vaString) return Str;
  streaming_detail::Fail(*this, KindName(Kind));
}

const AnsiString& TValue::AsIdent() const {
  if (Kind == vaIdent) return Str;
  streaming_detail::Fail(*this, KindName(Kind));
}

const AnsiString& TValue::AsBinary() const {
  if (Kind == vaBinary) return Str;
  streaming_detail::Fail(*this, KindName(Kind));
}

TColor TValue::AsColor() const {
  // An integer colour keeps its low 32 bits through the unsigned cast.
  if (Kind == vaInteger) return static_cast<TColor>(static_cast<std::uint32_t>(Int));
  if (Kind == vaIdent) {
    TColor c;
    if (IdentToColor(Str, c)) return c;
    streaming_detail::Fail(*this, Str);
  }
  streaming_detail::Fail(*this, KindName(Kind));
}

void TFiler::DefineBinaryProperty(const AnsiString& Name, TBinaryReadProc ReadData,
                                  TBinaryWriteProc WriteData, bool HasData) {
  Entry e;
  e.Name = Name;
  e.Binary = true;
  e.ReadBinary = std::move(ReadData);
  e.WriteBinary = std::move(WriteData);
  e.HasData = HasData;
  // Entries are appended; Find returns the first whose name matches ignoring case, so a name
  // defined twice keeps its first definition.
  FEntries.push_back(std::move(e));
}

void TFiler::DefineProperty(const AnsiString& Name, TValueReadProc ReadData, bool HasData) {
  Entry e;
  e.Name = Name;
  e.ReadValue = std::move(ReadData);
  e.HasData = HasData;
  FEntries.push_back(std::move(e));
}

const TFiler::Entry* TFiler::Find(const AnsiString& Name) const {
  for (const Entry& e : FEntries)
    if (AnsiSameText(e.Name, Name)) return &e;
  return nullptr;
}
