// The settings file: every key of the file read as text, integer and truth value, then a key
// written; the written key reads back and every other key keeps its value.
#include <utility>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace {

AnsiString Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return AnsiString(s);
}

struct Key {
  AnsiString Section, Ident, Value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const AnsiString path = FuzzFolder() + "fuzz.ini";
  SaveFileBytes(path, InputText(Data, Size));
  TIniFile ini(path);

  // Names from the file's own lines (as the reader would see them), and those the programs use.
  std::vector<Key> keys{{"Setting", "Server", ""}, {"Setting", "Port", ""}, {"Skin", "Path", ""}};
  AnsiString section;
  for (const AnsiString& line : SplitTextLines(InputText(Data, Size))) {
    if (keys.size() >= 24) break;
    AnsiString t = Trimmed(line);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      section = Trimmed(std::string_view(t).substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
    } else if (size_t eq = line.find('='); eq != AnsiString::npos) {
      keys.push_back({section, Trimmed(std::string_view(line).substr(0, eq)), ""});
    }
  }
  for (Key& k : keys) {
    k.Value = ini.ReadString(k.Section, k.Ident, "\x01");
    FUZZ_CHECK(k.Value.size() <= 1023);
    (void)ini.ReadInteger(k.Section, k.Ident, -7);
    (void)ini.ReadBool(k.Section, k.Ident, true);
  }

  // A write after reading, to a key of the file when it has one.
  const Key& target = keys.size() > 3 ? keys[3 + Size % (keys.size() - 3)] : keys[0];
  try {
    ini.WriteString(target.Section, target.Ident, "written value");
  } catch (const EIniFileException&) {
    return 0;  // refused: the file must be as it was
  }
  FUZZ_CHECK(ini.ReadString(target.Section, target.Ident, "") == "written value");
  for (const Key& k : keys) {
    if (SameText(k.Section, target.Section) && SameText(k.Ident, target.Ident)) continue;
    FUZZ_CHECK(ini.ReadString(k.Section, k.Ident, "\x01") == k.Value);
  }
  return 0;
}
