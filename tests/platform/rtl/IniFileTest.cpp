#include <sys/stat.h>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

TEST(IniFile, ConstructionDoesNotTouchTheFileAndMissingGivesDefault) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  EXPECT_FALSE(FileExists(ini.FileName()));
  EXPECT_EQ(ini.ReadString("NetWork", "Server", "127.0.0.1"), "127.0.0.1");
  SaveFileBytes(ini.FileName(), "[NetWork]\r\nPort=901\r\n");
  EXPECT_EQ(ini.ReadString("Other", "Port", "d"), "d");
  EXPECT_EQ(ini.ReadString("NetWork", "Server", "d"), "d");
  EXPECT_EQ(ini.ReadString("network", "PORT", "d"), "901");
}

TEST(IniFile, WritesKeepEveryOtherLine) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  SaveFileBytes(ini.FileName(), SJ("; comment\r\n[Window]\r\nPos.X=10\r\n\r\n[NetWork]\r\nServer=1.2.3.4\r\nPort=901\r\n[Tansyuku]\r\n1=年休\r\n"));
  ini.WriteString("NetWork", "Server", "10.0.0.1");
  ini.WriteString("Window", "Pos.Y", "20");
  ini.WriteString("Skin", "Path", "Default");
  EXPECT_EQ(LoadFileBytes(ini.FileName()),
            SJ("; comment\r\n[Window]\r\nPos.X=10\r\nPos.Y=20\r\n\r\n[NetWork]\r\nServer=10.0.0.1\r\nPort=901\r\n"
               "[Tansyuku]\r\n1=年休\r\n[Skin]\r\nPath=Default\r\n"));
  EXPECT_EQ(ini.ReadString("Tansyuku", "1", ""), SJ("年休"));
}

TEST(IniFile, FirstWriteCreatesTheFile) {
  TempDir dir;
  TIniFile ini(dir.File("Korinta.ini"));
  ini.WriteString("NetWork", "Server", "192.168.0.2");
  EXPECT_EQ(LoadFileBytes(ini.FileName()), "[NetWork]\r\nServer=192.168.0.2\r\n");
}

TEST(IniFile, LongValuesAreCutTo1023Bytes) {
  TempDir dir;
  TIniFile ini(dir.File("a.ini"));
  ini.WriteString("S", "K", std::string(2000, 'x'));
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
  EXPECT_TRUE(ini.ReadBool("S", "missing", true));
  ini.WriteBool("S", "B", true);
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
    EXPECT_EQ(e.Message(), path + " に書き込めません"_sj);
  }
}

TEST(IniFile, UnreadableFileIsNeverReplaced) {
  TempDir dir;
  // Something stands at the path that cannot be read as a file.
  ::mkdir(dir.File("dir.ini").c_str(), 0700);
  TIniFile blocked(dir.File("dir.ini"));
  EXPECT_THROW(blocked.WriteString("S", "K", "v"), EIniFileException);
  EXPECT_TRUE(DirectoryExists(dir.File("dir.ini")));
  if (::geteuid() == 0) return;  // root reads every file
  TIniFile ini(dir.File("a.ini"));
  ini.WriteString("S", "K", "v");
  ::chmod(ini.FileName().c_str(), 0200);
  EXPECT_THROW(ini.WriteString("S", "L", "w"), EIniFileException);
  ::chmod(ini.FileName().c_str(), 0600);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
}

TEST(IniFile, BareNameLiesInTheWindowsFolder) {
  TempDir dir;
  ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  TIniFile ini("bare.ini");
  ini.WriteString("S", "K", "v");
  EXPECT_TRUE(FileExists(dir.File("bare.ini")));
  ::unsetenv("XDG_CONFIG_HOME");
}
