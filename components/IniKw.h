#pragma once
// TIniKw: the settings-file component. It owns a profile file, decides where the file lies and
// under which name, and reads and writes typed values in it, key by key; string values can be
// put between marks (the fence).
//
// Placement: a FileName with a folder part (a "/") is used as it is; a bare name lies in the
// program's folder (ddApplication), in the configuration folder (ddWindows), or is handed to
// the profile file bare (ddNone). At run time a component loaded without a FileName takes the
// program file's name with ".ini" (see DefaultIniFileName).
#include <memory>

#include "platform/forms/Components.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/EnumNames.h"
#include "platform/rtl/IniFiles.h"

class TControl;

KORINTA_ENUM(TIniKwDefaultDir, unsigned char, ddApplication, ddWindows, ddNone);
KORINTA_ENUM(TIniKwFence, unsigned char, fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone);

class TIniKw : public TComponent {
 public:
  explicit TIniKw(TComponent* AOwner);
  ~TIniKw() override;

  TIniKwDefaultDir DefaultDir() const { return FDefaultDir; }
  // Stores the value and places the current FileName again under the new rule.
  void SetDefaultDir(TIniKwDefaultDir Value);
  // The name as last assigned (not the resolved path).
  const AnsiString& FileName() const { return FFileName; }
  // Stores the name and creates the profile file on the path it resolves to.
  void SetFileName(const AnsiString& Value);
  TIniKwFence Fence() const { return FFence; }
  void SetFence(TIniKwFence Value);
  // The path the profile file was created on.
  const AnsiString& FilePath() const { return FIniFile->FileName(); }

  AnsiString ReadRawString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const;
  // A failed write raises EIniFileException "%s に書き込めません" with the path (for a file the
  // reader cannot take whole, a message that says why).
  void WriteRawString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value);
  bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) const;
  void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);
  int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) const;
  void WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value);
  // The value without one pair of the Fence's marks; a missing key gives Default unchanged.
  AnsiString ReadFencedString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const;
  // The value between the Fence's marks.
  void WriteFencedString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value);
  // Left from Ident + ".X", then Top from Ident + ".Y"; the current values are the defaults.
  void ReadPosition(const AnsiString& Section, const AnsiString& Ident, TControl* Control) const;
  void WritePosition(const AnsiString& Section, const AnsiString& Ident, TControl* Control);

  void Loaded() override;

 private:
  AnsiString Fenced(const AnsiString& Value) const;

  bool FFenceUnset = true;
  std::unique_ptr<TIniFile> FIniFile;
  TIniKwDefaultDir FDefaultDir = ddApplication;
  AnsiString FFileName;
  TIniKwFence FFence = fnNone;
};

// The settings file's name for a program file: its name without the folder, the extension
// replaced by ".INI" (appended when there is none), lower-cased byte by byte (A to Z only,
// second bytes of double-byte characters included), then the first byte upper-cased when it is
// a to z.
AnsiString DefaultIniFileName(const AnsiString& ProgramFile);

// Makes TIniKw creatable from stored descriptions (once at program start).
void RegisterIniKwClass();
