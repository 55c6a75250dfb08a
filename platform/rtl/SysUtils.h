#pragma once
// Exceptions, Format, integer conversion, files and paths.
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Sjis.h"

// The base of every error: carries its Shift-JIS message. what() gives the message as UTF-8.
class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message);
  const AnsiString& Message() const { return FMessage; }
  void SetMessage(AnsiString message);
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  AnsiString FMessage;
  std::string FUtf8;
};

#define KORINTA_EXCEPTION(Name, Base) \
  class Name : public Base {          \
   public:                            \
    using Base::Base;                 \
  }

KORINTA_EXCEPTION(EConvertError, Exception);
KORINTA_EXCEPTION(EListError, Exception);
KORINTA_EXCEPTION(EStringListError, EListError);
KORINTA_EXCEPTION(EStreamError, Exception);
KORINTA_EXCEPTION(EFileStreamError, EStreamError);
KORINTA_EXCEPTION(EFOpenError, EFileStreamError);
KORINTA_EXCEPTION(EFCreateError, EFileStreamError);
KORINTA_EXCEPTION(EIniFileException, Exception);

// A file input/output error with the system's error code.
class EInOutError : public Exception {
 public:
  EInOutError(int errorCode, AnsiString message) : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

// One argument of Format: an integer or a string.
struct FormatArg {
  FormatArg(int Value) : IsInt(true), Int(Value) {}
  FormatArg(long Value) : IsInt(true), Int(Value) {}
  FormatArg(long long Value) : IsInt(true), Int(Value) {}
  FormatArg(unsigned Value) : IsInt(true), Int(Value) {}
  FormatArg(unsigned long Value) : IsInt(true), Int(static_cast<long long>(Value)) {}
  FormatArg(const AnsiString& Value) : IsInt(false), Text(Value) {}
  FormatArg(const char* Value) : IsInt(false), Text(Value) {}
  bool IsInt;
  long long Int = 0;
  std::string_view Text;
};

// Format-style substitution: %s, %d, %u, %x, %X and %%, with "-", width and ".precision".
AnsiString FormatV(const AnsiString& format, std::span<const FormatArg> args);
template <class... A>
AnsiString Format(const AnsiString& format, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  return FormatV(format, list);
}

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits.
// Anything else, the empty text and an overflow raise EConvertError "'%s' は整数ではありません".
int StrToInt(const AnsiString& s);
bool TryStrToInt(const AnsiString& s, int& value);
int StrToIntDef(const AnsiString& s, int defaultValue);
AnsiString IntToStr(long long value);

// Case-blind comparison by the user's locale (case folded, then collated); 0 when equal.
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);

// AnsiCompareText's order prepared once for a text (converted, case folded, collated), for
// sorting many texts: Compare gives the sign AnsiCompareText would give for the two texts.
class AnsiTextSortKey {
 public:
  explicit AnsiTextSortKey(const AnsiString& Text);
  ~AnsiTextSortKey();
  AnsiTextSortKey(AnsiTextSortKey&&) noexcept;
  AnsiTextSortKey& operator=(AnsiTextSortKey&&) noexcept;

  const AnsiString& Text() const { return FText; }
  int Compare(const AnsiTextSortKey& Other) const;

 private:
  struct Collated;
  AnsiString FText;
  std::unique_ptr<Collated> FCollated;
};

// Case-blind for the single-byte letters A to Z only; every other byte must be equal, the second
// byte of a double-byte character included.
bool SameText(std::string_view a, std::string_view b);

// Paths are Shift-JIS bytes with "/" between folders; they become UTF-8 at the file system.
std::string ToSystemPath(const AnsiString& path);
AnsiString FromSystemPath(std::string_view path);
bool FileExists(const AnsiString& path);
bool DirectoryExists(const AnsiString& path);
// The folder part with its closing "/" (empty when there is none), and the name after it.
AnsiString ExtractFilePath(const AnsiString& path);
AnsiString ExtractFileName(const AnsiString& path);
// The running program's full file name and its folder with a closing "/".
AnsiString ProgramFileName();
AnsiString ProgramFolder();
// Tests stand the program file elsewhere; an empty name restores the real one.
void SetProgramFileNameForTesting(const AnsiString& path);
// The stand-in for the Windows folder: the user's configuration folder, with its closing "/".
AnsiString WindowsDirectory();
// The names of the sub-folders of Folder, "." and ".." left out, in the order the system lists them.
std::vector<AnsiString> ListSubFolders(const AnsiString& folder);

// A whole file's bytes; a file that is missing, no plain file or cannot be read raises EFOpenError.
AnsiString LoadFileBytes(const AnsiString& path);
// Replaces a file whole through a temporary file in the same folder and a rename, so that the
// old content stays when anything fails, the program killed included; the old file's mode (and
// owner, where allowed) is kept. The temporary file has no name while it is written and is named
// ".<name>.~<pid>.<six characters>" only for the rename; such names that a killed save left
// behind are removed by the next save of the file once their process has gone.
// A symbolic link is followed to its target. A file that is no plain file, cannot be read, or is
// read-only (all write bits clear, also for root) is refused; where the folder takes no new file,
// a writable file is written in place instead. A failure raises EFCreateError.
void SaveFileBytes(const AnsiString& path, std::string_view bytes);
