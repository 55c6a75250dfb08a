/*
 * Runs the INI file class against files whose bytes the tests write and read back directly. Reads
 * give the default when the file, section or key is missing, and section and key names match
 * without regard to ASCII case. A write rewrites the file and keeps every line it does not change.
 * A write raises EIniFileException and leaves the bytes as they were when the file cannot be read
 * whole, or when the value or names would change the file's lines. Rights and links on the file
 * are honoured.
 */
#include <sys/stat.h>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

TEST(IniFile, ConstructionDoesNotTouchTheFileAndMissingGivesDefault) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  // Constructing the object alone never creates the file.
  EXPECT_FALSE(FileExists(ini.FileName()));
  EXPECT_EQ(ini.ReadString("NetWork", "Server", "127.0.0.1"), "127.0.0.1");
  SaveFileBytes(ini.FileName(), "[NetWork]\r\nPort=901\r\n");
  EXPECT_EQ(ini.ReadString("Other", "Port", "d"), "d");
  EXPECT_EQ(ini.ReadString("NetWork", "Server", "d"), "d");
  // The section and key still match when they differ from the file's names only in letter case.
  EXPECT_EQ(ini.ReadString("network", "PORT", "d"), "901");
}

TEST(IniFile, WritesKeepEveryOtherLine) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  SaveFileBytes(ini.FileName(), "; comment\r\n[Window]\r\nPos.X=10\r\n\r\n[NetWork]\r\nServer=1.2.3.4\r\nPort=901\r\n[Tansyuku]\r\n1=年休\r\n"_sj);
  ini.WriteString("NetWork", "Server", "10.0.0.1");
  ini.WriteString("Window", "Pos.Y", "20");
  ini.WriteString("Skin", "Path", "Default");
  // A new key goes right after the last key of its section, so Pos.Y lands before the blank line.
  // A section that does not exist yet is appended at the end. The comment, the blank line and the
  // other sections keep their bytes.
  EXPECT_EQ(LoadFileBytes(ini.FileName()),
            "; comment\r\n[Window]\r\nPos.X=10\r\nPos.Y=20\r\n\r\n[NetWork]\r\nServer=10.0.0.1\r\nPort=901\r\n"
               "[Tansyuku]\r\n1=年休\r\n[Skin]\r\nPath=Default\r\n"_sj);
  EXPECT_EQ(ini.ReadString("Tansyuku", "1", ""), "年休"_sj);
}

TEST(IniFile, FirstWriteCreatesTheFile) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  ini.WriteString("NetWork", "Server", "192.168.0.2");
  // A file that did not exist holds only the new section and key, each line ended by CRLF.
  EXPECT_EQ(LoadFileBytes(ini.FileName()), "[NetWork]\r\nServer=192.168.0.2\r\n");
}

TEST(IniFile, LongValuesAreCutTo1023Bytes) {
  TempDir dir;
  TIniFile ini(dir.File("a.ini"));
  ini.WriteString("S", "K", std::string(2000, 'x'));
  // A 2000-byte value reads back as its first 1023 bytes; a value of exactly 1023 bytes comes back
  // whole.
  EXPECT_EQ(ini.ReadString("S", "K", ""), std::string(1023, 'x'));
  ini.WriteString("S", "K", std::string(1023, 'y'));
  EXPECT_EQ(ini.ReadString("S", "K", ""), std::string(1023, 'y'));
}

TEST(IniFile, IntegerAndBooleanReads) {
  TempDir dir;
  TIniFile ini(dir.File("a.ini"));
  struct Case {
    const char* stored;
    int integer;  // read with default -7
    bool boolean;  // read with default false
  } cases[] = {{"31", 31, true},   {"0x1F", 31, true}, {"0X1f", 31, true}, {"0x", -7, false},
               {"12abc", -7, false}, {"$10", 16, true}, {"0", 0, false},    {"2", 2, true},
               {"yes", -7, false}, {"", -7, false},    {"-1", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ini.WriteString("S", "K", c.stored);
    EXPECT_EQ(ini.ReadInteger("S", "K", -7), c.integer);
    EXPECT_EQ(ini.ReadBool("S", "K", false), c.boolean);
  }
  // A missing key returns the default even when that default is true.
  EXPECT_TRUE(ini.ReadBool("S", "missing", true));
  ini.WriteBool("S", "B", true);
  // Booleans are stored as "1" and "0".
  EXPECT_EQ(ini.ReadString("S", "B", ""), "1");
  ini.WriteBool("S", "B", false);
  EXPECT_EQ(ini.ReadString("S", "B", ""), "0");
  ini.WriteInteger("S", "I", -42);
  EXPECT_EQ(ini.ReadString("S", "I", ""), "-42");
}

TEST(IniFile, FailedWriteRaisesWithThePath) {
  TempDir dir;
  AnsiString path = dir.File("no-such-folder/Korinta.ini");
  TIniFile ini(path);
  try {
    ini.WriteString("NetWork", "Server", "x");
    FAIL();
  } catch (const EIniFileException& e) {
    // The message is the full path followed by the write-error text.
    EXPECT_EQ(e.Message(), path + " に書き込めません"_sj);
  }
}

TEST(IniFile, UnreadableFileIsNeverReplaced) {
  TempDir dir;
  // Something stands at the path that cannot be read as a file.
  ::mkdir(dir.File("dir.ini").c_str(), 0700);
  TIniFile blocked(dir.File("dir.ini"));
  // A directory at the path makes the write fail, and the directory is left in place.
  EXPECT_THROW(blocked.WriteString("S", "K", "v"), EIniFileException);
  EXPECT_TRUE(DirectoryExists(dir.File("dir.ini")));
  ::mkfifo(dir.File("fifo.ini").c_str(), 0600);  // nobody writes into it: a blocking open would hang
  TIniFile fifo(dir.File("fifo.ini"));
  // Reading the FIFO returns the default without hanging, and writing to it is refused.
  EXPECT_EQ(fifo.ReadString("S", "K", "d"), "d");
  EXPECT_THROW(fifo.WriteString("S", "K", "v"), EIniFileException);
  // A file its user may write but not read (root reads every file, so the child steps down).
  ::chmod(dir.Path().c_str(), 0755);
  TIniFile ini(dir.File("a.ini"));
  ini.WriteString("S", "K", "v");
  ::chmod(ini.FileName().c_str(), 0200);
  GiveToUser(ini.FileName());
  // The child returns 1 when the write raised, so the expected result is a refusal and not a
  // rewrite without the unread lines.
  int rc = RunInChild(
      [&] {
        try {
          ini.WriteString("S", "L", "w");
        } catch (const EIniFileException&) {
          return 1;
        }
        return 0;
      },
      true);
  if (rc == kChildCannotStepDown) GTEST_SKIP() << "cannot run a child as an ordinary user";
  EXPECT_EQ(rc, 1);
  ::chmod(ini.FileName().c_str(), 0600);
  // Once it is readable again, the file still holds only its first key.
  EXPECT_EQ(LoadFileBytes(ini.FileName()), "[S]\r\nK=v\r\n");
}

namespace {
// A literal's bytes, NUL bytes included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N - 1 drops the literal's closing NUL but keeps any NUL bytes inside it.
  return std::string(text, N - 1);
}

// Expects the write error with the path (by default the plain one), and the file's bytes
// unchanged.
void ExpectRefused(TIniFile& ini, const AnsiString& section, const AnsiString& key, const AnsiString& value,
                   const AnsiString& message = " に書き込めません"_sj) {
  // Snapshot of the bytes so the check can show that a refused write changed nothing.
  std::string before = ContentOf(ini.FileName());
  try {
    ini.WriteString(section, key, value);
    ADD_FAILURE() << "written";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), ini.FileName() + message);
  }
  EXPECT_EQ(ContentOf(ini.FileName()), before);
}
}  // namespace

// A file the reader cannot take whole is never rewritten, and the message says why; reading it
// keeps the reader's rules.
TEST(IniFile, WriteRefusesAFileTheReaderCannotTakeWhole) {
  const AnsiString nul = " には NUL 文字があり、そこから先の設定を読めないため、書き込めません"_sj;
  const AnsiString utf16 = " は UTF-16 で書かれていて読めないため、書き込めません"_sj;
  struct Case {
    const char* name;
    std::string bytes;
    AnsiString message;
  } cases[] = {
      {"NUL after the keys", Bytes("[NetWork]\r\nServer=1.2.3.4\r\n\0[Skin]\r\nPath=Blue\r\n"), nul},
      {"NUL inside a line", Bytes("[NetWork]\r\nServer=1.2\0.3.4\r\n"), nul},
      {"UTF-16 LE", Bytes("\xFF\xFE[\0N\0]\0\r\0\n\0"), utf16},
      {"UTF-16 BE", Bytes("\xFE\xFF\0[\0N\0]\0\r\0\n"), utf16},
      {"UTF-16 LE, no mark", Bytes("[\0N\0]\0\r\0\n\0"), nul},
      {"UTF-16 LE, no NUL", "\xFF\xFE\xA2\x30\xA3\x30", utf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TIniFile ini(dir.File("Korinta.ini"));
    SaveFileBytes(ini.FileName(), c.bytes);
    ExpectRefused(ini, "NetWork", "Server", "10.0.0.1", c.message);
    // A refused write leaves no temporary file beside the original.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Korinta.ini"});
  }
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  SaveFileBytes(ini.FileName(), cases[0].bytes);
  EXPECT_EQ(ini.ReadString("NetWork", "Server", "d"), "1.2.3.4");
  // Reading the NUL case still finds the key before the NUL; the Skin section after it is never
  // seen.
  EXPECT_EQ(ini.ReadString("Skin", "Path", "d"), "d");  // the text ends at the NUL
}

// Every value is written on one line, and names cannot start another line or section.
TEST(IniFile, WriteRefusesWhatWouldChangeTheFilesLines) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  ini.WriteString("NetWork", "Server", "1.2.3.4");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"NetWork", "Server", "9.9.9.9\r\n[Skin]\r\nPath=Evil"},
      {"NetWork", "Server", "9.9.9.9\n[Skin]"},
      {"NetWork", "Server", "9.9.9.9\r"},
      {"NetWork", "Ser\nver", "x"},
      {"NetWork", "Server=Port", "x"},
      {"NetWork", "[Skin", "x"},
      {"NetWork", "  [Skin", "x"},
      {"Net\r\nWork", "Server", "x"},
      {"Net]Work", "Server", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key + " / " + c.value);
    ExpectRefused(ini, c.section, c.key, c.value);
  }
  // A NUL byte would end the text for the reader.
  ExpectRefused(ini, "NetWork", "Server", Bytes("9\0x"));
  ExpectRefused(ini, "NetWork", Bytes("K\0"), "x");
  ExpectRefused(ini, Bytes("S\0"), "K", "x");
  // After all these refusals the file still holds only the key written first.
  EXPECT_EQ(LoadFileBytes(ini.FileName()), "[NetWork]\r\nServer=1.2.3.4\r\n");
  // Brackets and "=" where the reader takes them as they are stay allowed.
  ini.WriteString("Tansyuku", "1", "a=b]c[d");
  ini.WriteString("Sk[in", "Pa]th", "x");
  EXPECT_EQ(ini.ReadString("Tansyuku", "1", ""), "a=b]c[d");
  EXPECT_EQ(ini.ReadString("Sk[in", "Pa]th", ""), "x");
}

// Names fold A to Z in single-byte characters only.
TEST(IniFile, NamesFoldOnlySingleByteLetters) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  ini.WriteString("ア"_sj, "ア"_sj, "1");
  ini.WriteString("ア"_sj, "ヂ"_sj, "2");
  ini.WriteString("ヂ"_sj, "ア"_sj, "3");
  // "aア" and "Aア" differ only in an ASCII letter and are one key, so 5 replaces 4, and the line
  // takes the spelling of the last write, as the file bytes below show. The two katakana names
  // never match each other.
  ini.WriteString("ア"_sj, "aア"_sj, "4");
  ini.WriteString("ア"_sj, "Aア"_sj, "5");
  EXPECT_EQ(ini.ReadString("ア"_sj, "ア"_sj, ""), "1");
  EXPECT_EQ(ini.ReadString("ア"_sj, "ヂ"_sj, ""), "2");
  EXPECT_EQ(ini.ReadString("ヂ"_sj, "ア"_sj, ""), "3");
  EXPECT_EQ(ini.ReadString("ヂ"_sj, "ヂ"_sj, "none"), "none");
  EXPECT_EQ(ini.ReadString("ア"_sj, "aア"_sj, ""), "5");
  EXPECT_EQ(LoadFileBytes(ini.FileName()), "[ア]\r\nア=1\r\nヂ=2\r\nAア=5\r\n[ヂ]\r\nア=3\r\n"_sj);
}

// The file's own rights: a read-only file raises the write error (its write bits decide, also
// for root); a link is written through to its target.
TEST(IniFile, WriteHonoursTheFilesRightsAndLinks) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  ini.WriteString("NetWork", "Server", "1.2.3.4");
  ::chmod(ini.FileName().c_str(), 0444);
  // Both changing an existing key and adding a new one are refused on a read-only file.
  ExpectRefused(ini, "NetWork", "Server", "10.0.0.1");
  ExpectRefused(ini, "NetWork", "Port", "902");
  // A refused write leaves no temporary file in the folder.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Korinta.ini"});

  ::mkdir(dir.File("conf").c_str(), 0700);
  SaveFileBytes(dir.File("conf/real.ini"), "[NetWork]\r\nServer=1.2.3.4\r\n");
  // The link's target is relative to the link's folder.
  ASSERT_EQ(::symlink("conf/real.ini", dir.File("link.ini").c_str()), 0);
  TIniFile linked(dir.File("link.ini"));
  linked.WriteString("NetWork", "Server", "10.0.0.1");
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("link.ini").c_str(), &st), 0);
  // The write goes into the target and the link itself is still a link, not a file that replaced
  // it.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(LoadFileBytes(dir.File("conf/real.ini")), "[NetWork]\r\nServer=10.0.0.1\r\n");
}

TEST(IniFile, BareNameLiesInTheWindowsFolder) {
  TempDir dir;
  ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  // A name without a folder is placed under XDG_CONFIG_HOME, which the test points at its own
  // temporary folder.
  TIniFile ini("bare.ini");
  ini.WriteString("S", "K", "v");
  EXPECT_TRUE(FileExists(dir.File("bare.ini")));
  ::unsetenv("XDG_CONFIG_HOME");
}
