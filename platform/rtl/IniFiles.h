#pragma once
// A settings file in the profile format: "[Section]" lines and "Key=Value" lines, read and
// written key by key. Names of sections and keys ignore the letter case of the single-byte A to Z.
#include "platform/rtl/Classes.h"

class TIniFile : public TObject {
 public:
  // Construction does not touch the file.
  explicit TIniFile(AnsiString FileName) : FFileName(std::move(FileName)) {}
  const AnsiString& FileName() const { return FFileName; }

  // The value, cut to 1023 bytes; a missing file, section or key gives Default.
  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const;
  // Replaces or adds the key and keeps every other line; the file is replaced whole through
  // SaveFileBytes. Raises EIniFileException "%s に書き込めません" with the path when the save
  // fails, when the file could not be read, and for a value with CR, LF or NUL, a section name
  // with those or "]", or a key with those or "=", or one that begins with "[". A file that the
  // reader cannot take whole (UTF-16 text, a NUL byte) is refused with a message that says so.
  void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value);
  // "0x"/"0X" followed by hexadecimal digits, else the platform's conversion; else Default.
  int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) const;
  void WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value);
  // Any integer other than 0 is True; written as "1" and "0".
  bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) const;
  void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);

 private:
  // A bare name (no folder) lies in the Windows folder, as the profile functions place it.
  AnsiString ResolvedPath() const;
  AnsiString FFileName;
};
