#include "platform/rtl/IniFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace {

constexpr size_t kReadBuffer = 1024;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The section name of a "[name]" line, or false.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  size_t close = line.find(']');
  name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// The key and value of a "key=value" line, or false.
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// Reads the file; false when it does not exist. Errno tells other failures.
bool ReadAll(const AnsiString& path, AnsiString& bytes, bool& unreadable) {
  unreadable = false;
  // Without O_NONBLOCK a pipe standing at the path would hold the open until someone writes.
  int fd = ::open(ToSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    unreadable = errno != ENOENT && errno != ENOTDIR;
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    unreadable = true;
    ::close(fd);
    return false;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      unreadable = true;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Why the reader cannot take the whole file (a message with the path for %s), or empty when it
// can: UTF-16 text, or a NUL byte (the text would end there).
AnsiString WhyNotWhole(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return "%s は UTF-16 で書かれていて読めないため、書き込めません"_sj;
  if (bytes.find('\0') != std::string_view::npos)
    return "%s には NUL 文字があり、そこから先の設定を読めないため、書き込めません"_sj;
  return AnsiString();
}

// True when Text stays on its one line: no CR, LF or NUL byte.
bool OneLine(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

// Names and values that read back as written: a section name that does not close its bracket
// early, a key without "=" that is not taken for a section line, a value on one line.
bool Writable(std::string_view section, std::string_view ident, std::string_view value) {
  return !section.empty() && !ident.empty() && OneLine(section) && OneLine(ident) && OneLine(value) &&
         section.find(']') == std::string_view::npos && ident.find('=') == std::string_view::npos &&
         !Trim(ident).starts_with('[');
}

}  // namespace

AnsiString TIniFile::ResolvedPath() const {
  if (FFileName.empty() || FFileName.find('/') != AnsiString::npos) return FFileName;
  return WindowsDirectory() + FFileName;
}

AnsiString TIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const {
  AnsiString bytes;
  bool unreadable;
  AnsiString result = Default;
  if (!FFileName.empty() && ReadAll(ResolvedPath(), bytes, unreadable)) {
    bool inSection = false;
    for (const AnsiString& line : SplitTextLines(bytes)) {
      std::string_view name, key, value;
      if (SectionOf(line, name)) {
        inSection = SameText(name, Section);
      } else if (inSection && KeyOf(line, key, value) && SameText(key, Ident)) {
        result.assign(value);
        break;
      }
    }
  }
  if (result.size() > kReadBuffer - 1) result.resize(kReadBuffer - 1);
  return result;
}

void TIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  AnsiString path = ResolvedPath();
  auto fail = [&]() { throw EIniFileException(Format("%s に書き込めません"_sj, path)); };
  if (path.empty() || !Writable(Section, Ident, Value)) fail();
  AnsiString bytes;
  bool unreadable;
  // Never replace a file we could not read, or could not take whole.
  if (!ReadAll(path, bytes, unreadable) && unreadable) fail();
  if (const AnsiString why = WhyNotWhole(bytes); !why.empty()) throw EIniFileException(Format(why, path));

  std::vector<AnsiString> lines = SplitTextLines(bytes);
  AnsiString entry = Ident + "=" + Value;
  bool inSection = false, sectionFound = false, done = false;
  size_t insertAt = 0;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string_view name, key, value;
    if (SectionOf(lines[i], name)) {
      if (inSection) break;
      inSection = SameText(name, Section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
    } else if (inSection) {
      if (KeyOf(lines[i], key, value) && SameText(key, Ident)) {
        lines[i] = entry;
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        insertAt = i + 1;
      }
    }
  }
  if (!done) {
    if (sectionFound) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
      lines.push_back("[" + Section + "]");
      lines.push_back(entry);
    }
  }
  AnsiString text;
  for (const AnsiString& l : lines) text += l + "\r\n";
  try {
    SaveFileBytes(path, text);
  } catch (const EFileStreamError&) {
    fail();
  }
}

int TIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) const {
  AnsiString s = ReadString(Section, Ident, AnsiString());
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return StrToIntDef("$" + s.substr(2), Default);
  return StrToIntDef(s, Default);
}

void TIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}
