/*
 * Sets up a profile file for the component and forwards typed reads and writes to it. String
 * values can be wrapped in fence marks. SetFileName turns the assigned name into a path and
 * replaces the profile file object, and SetDefaultDir runs that placement again. Loaded finishes
 * streaming: at design time a Fence never assigned becomes fnVer11Mode, and at run time an empty
 * FileName gets the program's default name. ReadFencedString and WriteFencedString both go through
 * Fenced, so a value written with one fence reads back without its marks under the same fence.
 */
#include "components/IniKw.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr char kQuote = '"';
constexpr char kOpenCorner = '\xA2';   // half-width corner brackets, one byte each
constexpr char kCloseCorner = '\xA3';

// "/" is never the second byte of a double-byte character, so the last one ends the folder.
bool HasFolderPart(const AnsiString& Name) { return Name.find('/') != AnsiString::npos; }

// True while the component is being edited in the designer rather than running.
bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

}  // namespace

// Example: "C:/bin/Tool.exe" gives "Tool.exe", then "Tool", then "Tool.INI", then "tool.ini", and
// finally "Tool.ini".
AnsiString DefaultIniFileName(const AnsiString& ProgramFile) {
  AnsiString name = ExtractFileName(ProgramFile);
  size_t dot = name.rfind('.');
  // Only the last dot counts, so "a.b.exe" keeps "a.b".
  if (dot != AnsiString::npos) name.resize(dot);
  name += ".INI";
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  // The name is never empty here because ".INI" was appended, so indexing byte 0 is valid; a name
  // that begins with "." keeps that dot.
  if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 0x20);
  return name;
}

// An object on an empty path exists from construction on, so FilePath and the Read and Write
// methods have a profile file to use before any FileName is assigned.
TIniKw::TIniKw(TComponent* AOwner) : TComponent(AOwner), FIniFile(std::make_unique<TIniFile>(AnsiString())) {}

TIniKw::~TIniKw() = default;

void TIniKw::SetFileName(const AnsiString& Value) {
  FFileName = Value;
  // The old profile file object is released before the new one is created on the resolved path.
  FIniFile.reset();
  AnsiString path;
  // Any "/" in the value, even a relative "sub/x.ini", makes it count as already placed, so
  // FDefaultDir is ignored.
  if (HasFolderPart(Value)) {
    path = Value;
  } else {
    switch (FDefaultDir) {
      case ddApplication: path = ProgramFolder() + Value; break;
      // The configuration folder comes with its closing "/".
      case ddWindows: path = WindowsDirectory() + Value; break;
      case ddNone: path = Value; break;
    }
  }
  FIniFile = std::make_unique<TIniFile>(path);
}

void TIniKw::SetDefaultDir(TIniKwDefaultDir Value) {
  FDefaultDir = Value;
  // Re-resolves the stored name, so the path changes even when FileName is not assigned again.
  SetFileName(FFileName);
}

void TIniKw::SetFence(TIniKwFence Value) {
  // Every assignment, including one equal to the current value, marks the fence as chosen, so
  // Loaded will not replace it.
  FFenceUnset = false;
  if (Value == FFence) return;
  TIniKwFence old = FFence;
  FFence = Value;
  // The warning shows only in the designer and only when the fence moves away from fnVer11Mode.
  if (Designing(this) && old == fnVer11Mode)
    ShowMessage(
        "fnVer11Mode以外の値にすると、TIniKwのVer1.0とVer1.1で書き込んだﾌｧｲﾙを正しく読めない事があります。"_sj);
}

void TIniKw::Loaded() {
  TComponent::Loaded();
  if (Designing(this)) {
    // At design time a component whose stored description never set Fence switches to fnVer11Mode.
    // At run time the fence keeps whatever was streamed, otherwise fnNone.
    if (FFenceUnset) FFence = fnVer11Mode;
    return;
  }
  // Runs only at run time and only when no FileName was streamed.
  if (FFileName.empty()) SetFileName(DefaultIniFileName(ProgramFileName()));
}

AnsiString TIniKw::ReadRawString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const {
  return FIniFile->ReadString(Section, Ident, Default);
}

void TIniKw::WriteRawString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  FIniFile->WriteString(Section, Ident, Value);
}

bool TIniKw::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) const {
  return FIniFile->ReadBool(Section, Ident, Default);
}

void TIniKw::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
  FIniFile->WriteBool(Section, Ident, Value);
}

int TIniKw::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) const {
  return FIniFile->ReadInteger(Section, Ident, Default);
}

void TIniKw::WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) {
  FIniFile->WriteInteger(Section, Ident, Value);
}

AnsiString TIniKw::Fenced(const AnsiString& Value) const {
  switch (FFence) {
    // Both marks are prepended and appended as single bytes, so "abc" becomes the quoted "abc" and
    // is two bytes longer.
    case fnDoubleQuote: return kQuote + Value + kQuote;
    case fnParenthesis:
    // fnParenthesis and fnVer11Mode write the same corner marks; they differ only in what
    // ReadFencedString strips.
    case fnVer11Mode: return kOpenCorner + Value + kCloseCorner;
    case fnNone: break;
  }
  return Value;
}

AnsiString TIniKw::ReadFencedString(const AnsiString& Section, const AnsiString& Ident,
                                    const AnsiString& Default) const {
  // The default is fenced as well, so a missing key passes through the same stripping and comes
  // back as Default. For example, with fnDoubleQuote and Default abc, the lookup default is the
  // quoted abc and the result is abc.
  AnsiString s = ReadRawString(Section, Ident, Fenced(Default));
  // Values shorter than two bytes are returned as read; a lone quote is never stripped.
  if (s.size() >= 2) {
    bool quotes = s.front() == kQuote && s.back() == kQuote;
    bool corners = s.front() == kOpenCorner && s.back() == kCloseCorner;
    // fnVer11Mode accepts either kind of mark, but only a matching pair at both ends. A value that
    // starts with a quote and ends with a corner is kept whole. With fnNone nothing is ever
    // stripped.
    if ((quotes && (FFence == fnDoubleQuote || FFence == fnVer11Mode)) ||
        (corners && (FFence == fnParenthesis || FFence == fnVer11Mode)))
      s = s.substr(1, s.size() - 2);
  }
  return s;
}

void TIniKw::WriteFencedString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  WriteRawString(Section, Ident, Fenced(Value));
}

void TIniKw::ReadPosition(const AnsiString& Section, const AnsiString& Ident, TControl* Control) const {
  // Left is set before Top is read; each falls back to the control's current value when its key is
  // missing.
  Control->SetLeft(ReadInteger(Section, Ident + ".X", Control->Left()));
  Control->SetTop(ReadInteger(Section, Ident + ".Y", Control->Top()));
}

void TIniKw::WritePosition(const AnsiString& Section, const AnsiString& Ident, TControl* Control) {
  WriteInteger(Section, Ident + ".X", Control->Left());
  WriteInteger(Section, Ident + ".Y", Control->Top());
}

void RegisterIniKwClass() {
  RegisterClass<TIniKw, TComponent>("TIniKw")
      .Enum("DefaultDir", &TIniKw::SetDefaultDir)
      .Property("FileName", &TIniKw::SetFileName)
      .Enum("Fence", &TIniKw::SetFence);
}
