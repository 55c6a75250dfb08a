/*
 * Tests an INI component: the default file name built from the program file, FilePath built from
 * FileName and DefaultDir, fenced strings that gain or lose quote or bracket marks, integer and
 * boolean parsing, positions stored as two keys, errors on failed writes, loading from
 * descriptions, and fence behaviour at design time. The fixture points the program file into a bin
 * folder that is never created under a temporary directory, and points XDG_CONFIG_HOME at a config
 * folder there, so ddWindows resolves to that folder. TearDown restores the program file and the
 * environment variable, including whether it was set at all.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "components/IniKw.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/FormsTestUtil.h"

namespace {

// A temporary folder that stands as the program's folder (the program file "Korinta" in it)
// and as the configuration folder, restored afterwards.
class IniKwFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FRoot = AnsiString(FDir.path().toStdString()) + "/";
    SetProgramFileName("Korinta");
    // Only config is created; bin stays missing, which FailedWriteNamesTheResolvedPath relies on.
    ASSERT_EQ(::mkdir((FRoot + "config").c_str(), 0700), 0);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Tracks whether the variable existed, so TearDown can unset it again instead of leaving an
    // empty value.
    FHadConfig = old != nullptr;
    if (old) FOldConfig = old;
    ::setenv("XDG_CONFIG_HOME", (FRoot + "config").c_str(), 1);
    RegisterIniKwClass();
  }
  void TearDown() override {
    SetProgramFileNameForTesting("");
    if (FHadConfig)
      ::setenv("XDG_CONFIG_HOME", FOldConfig.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  void SetProgramFileName(const AnsiString& Name) { SetProgramFileNameForTesting(FRoot + "bin/" + Name); }
  AnsiString ProgramDir() const { return FRoot + "bin/"; }
  AnsiString ConfigDir() const { return FRoot + "config/"; }

  // A component on a file of the temporary folder, with the given fence.
  std::unique_ptr<TIniKw> OnFile(TIniKwFence Fence) {
    auto kw = std::make_unique<TIniKw>(nullptr);
    kw->SetFileName(FRoot + "k.ini");
    kw->SetFence(Fence);
    return kw;
  }

  QTemporaryDir FDir;
  AnsiString FRoot;
  bool FHadConfig = false;
  std::string FOldConfig;
};

}  // namespace

// The name is the base name without its last extension, with the first byte upper case, the other
// bytes lowered, and ".ini" added: "ABC.EXE" gives "Abc.ini" and "archive.tar.GZ" gives
// "Archive.tar.ini". A dot in the folder is ignored.
TEST(IniKwFileName, DerivedFromTheProgramFile) {
  struct Case {
    AnsiString program;
    AnsiString expected;
  } cases[] = {
      {"/opt/k/ABC.EXE", "Abc.ini"},
      {"/opt/k/Abc.exe", "Abc.ini"},
      {"abc.exe", "Abc.ini"},
      {"/opt/k/1abc.exe", "1abc.ini"},
      {"/opt/k/Korinta", "Korinta.ini"},        // no extension: ".ini" appended
      {"/opt/KORINTA.V2/Korinta", "Korinta.ini"},  // a dot in the folder is no extension
      {"/opt/k/archive.tar.GZ", "Archive.tar.ini"},
      {"/opt/k/\x83\x41" "B.EXE", "\x83\x61" "b.ini"},  // "ア": its second byte "A" is lowered too
      {"/opt/k/\x83\x80.exe", "\x83\x80.ini"},          // other bytes stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(DefaultIniFileName(c.program), c.expected);
  }
}

// A new component has an empty path, ddApplication and fnNone. A bare name goes under the program
// folder or the config folder, or stays as it is for ddNone; a name with a slash is kept
// unchanged, and an empty name gives the folder alone.
TEST_F(IniKwFixture, PlacementFollowsDefaultDirForBareNamesOnly) {
  TIniKw kw(nullptr);
  EXPECT_EQ(kw.FilePath(), "");
  EXPECT_EQ(kw.DefaultDir(), ddApplication);
  EXPECT_EQ(kw.Fence(), fnNone);
  struct Case {
    TIniKwDefaultDir dir;
    AnsiString name;
    AnsiString path;
  } cases[] = {
      {ddApplication, "x.ini", ProgramDir() + "x.ini"},
      {ddWindows, "x.ini", ConfigDir() + "x.ini"},
      {ddNone, "x.ini", "x.ini"},
      {ddApplication, "conf/x.ini", "conf/x.ini"},
      {ddWindows, "conf/x.ini", "conf/x.ini"},
      {ddNone, "/etc/x.ini", "/etc/x.ini"},
      {ddApplication, "", ProgramDir()},
      {ddWindows, "", ConfigDir()},
      {ddNone, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.dir));
    kw.SetDefaultDir(ddApplication);
    kw.SetFileName(c.name);
    // Changing DefaultDir recomputes FilePath from the stored FileName and leaves FileName as it
    // was.
    kw.SetDefaultDir(c.dir);  // places the same name again under the new rule
    EXPECT_EQ(kw.FileName(), c.name);
    EXPECT_EQ(kw.FilePath(), c.path);
  }
}

TEST_F(IniKwFixture, WritesLandWhereThePlacementSays) {
  TIniKw kw(nullptr);
  kw.SetDefaultDir(ddWindows);
  kw.SetFileName("x.ini");
  kw.WriteFencedString("NetWork", "Server", "10.0.0.1");
  // Lines are written with CRLF, under the section header.
  EXPECT_EQ(LoadFileBytes(ConfigDir() + "x.ini"), "[NetWork]\r\nServer=10.0.0.1\r\n");
  kw.SetDefaultDir(ddNone);  // a bare name goes to the profile file as it is
  // After the switch to ddNone, the bare name still reads the value written into the config
  // folder.
  EXPECT_EQ(kw.ReadFencedString("NetWork", "Server", ""), "10.0.0.1");
}

// Each kind of write raises EIniFileException naming the resolved path, not the bare name, and
// creates no folder.
TEST_F(IniKwFixture, FailedWriteNamesTheResolvedPath) {
  // The program's folder of the fixture does not exist, so nothing can be written there.
  TIniKw kw(nullptr);
  kw.SetFileName("x.ini");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    try {
      if (i == 0) kw.WriteFencedString("S", "K", "v");
      if (i == 1) kw.WriteInteger("S", "K", 1);
      if (i == 2) kw.WriteBool("S", "K", true);
      ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), ProgramDir() + "x.ini に書き込めません"_sj);
    }
  }
  EXPECT_FALSE(DirectoryExists(ProgramDir()));
}

// fnVer11Mode writes the same bracket marks as fnParenthesis; reading with the same fence strips
// them again.
TEST_F(IniKwFixture, FencedWritesPutTheMarksAround) {
  struct Case {
    TIniKwFence fence;
    AnsiString stored;
  } cases[] = {
      {fnDoubleQuote, "\"abc\""},
      {fnParenthesis, "\xA2" "abc\xA3"},
      {fnVer11Mode, "\xA2" "abc\xA3"},
      {fnNone, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fence);
    auto kw = OnFile(c.fence);
    kw->WriteFencedString("S", "K", "abc");
    EXPECT_EQ(kw->ReadRawString("S", "K", ""), c.stored);
    EXPECT_EQ(kw->ReadFencedString("S", "K", ""), "abc");
  }
}

// A read strips a pair only when the first and last bytes are both marks of the fence: quotes for
// fnDoubleQuote, brackets for fnParenthesis, either pair but never a mixed one for fnVer11Mode,
// and none for fnNone. Only the outer pair goes, so doubled quotes keep one pair.
TEST_F(IniKwFixture, FencedReadsRemoveOnePairOfTheFencesMarks) {
  const AnsiString q = "\"", open = "\xA2", close = "\xA3";
  struct Case {
    TIniKwFence fence;
    AnsiString stored;
    AnsiString read;
  } cases[] = {
      {fnDoubleQuote, q + "abc" + q, "abc"},
      {fnDoubleQuote, open + "abc" + close, open + "abc" + close},
      {fnDoubleQuote, q + q + "abc" + q + q, q + "abc" + q},
      {fnParenthesis, q + "abc" + q, q + "abc" + q},
      {fnParenthesis, open + "abc" + close, "abc"},
      {fnVer11Mode, q + "abc" + q, "abc"},
      {fnVer11Mode, open + "abc" + close, "abc"},
      {fnVer11Mode, q + "abc" + close, q + "abc" + close},
      {fnNone, q + "abc" + q, q + "abc" + q},
      {fnNone, open + "abc" + close, open + "abc" + close},
      // one byte that is a mark stays; the two marks alone read as empty
      {fnDoubleQuote, q, q},
      {fnParenthesis, open, open},
      {fnParenthesis, close, close},
      {fnVer11Mode, q, q},
      {fnVer11Mode, open, open},
      {fnDoubleQuote, q + q, ""},
      {fnParenthesis, open + close, ""},
      {fnVer11Mode, q + q, ""},
      {fnVer11Mode, open + close, ""},
      // the closing test is byte-wise: a double-byte character ending in 0xA3 loses that byte
      {fnParenthesis, open + "x\x83\xA3", "x\x83"},
      {fnVer11Mode, open + "x\x83\xA3", "x\x83"},
  };
  // Values are written raw, so the stored bytes are exactly those of the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fence) + " " + c.stored);
    auto kw = OnFile(c.fence);
    kw->WriteRawString("S", "K", c.stored);
    EXPECT_EQ(kw->ReadFencedString("S", "K", "d"), c.read);
  }
}

// The default comes back as given, under every fence.
TEST_F(IniKwFixture, MissingKeyGivesThePlainDefaultUnderEveryFence) {
  for (TIniKwFence f : {fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone}) {
    SCOPED_TRACE(f);
    auto kw = OnFile(f);
    EXPECT_EQ(kw->ReadFencedString("S", "Missing", "既定"_sj), "既定"_sj);
    EXPECT_EQ(kw->ReadFencedString("S", "Missing", ""), "");
  }
}

// Integers take a sign and the 0x or $ hex prefixes, and anything else gives the default; a
// parsable nonzero value reads as true and 0 as false, while text that will not parse gives the
// boolean default.
TEST_F(IniKwFixture, IntegerAndBooleanReadsAndWrites) {
  auto kw = OnFile(fnNone);
  struct Case {
    const char* stored;
    int integer;     // read with default -7
    bool orFalse;    // read with default False
    bool orTrue;     // read with default True
  } cases[] = {
      {"0x1F", 31, true, true}, {"0x", -7, false, true}, {"12abc", -7, false, true},
      {"$1f", 31, true, true},  {"-12", -12, true, true}, {"0", 0, false, false},
      {"2", 2, true, true},     {"yes", -7, false, true}, {"", -7, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    kw->WriteRawString("S", "K", c.stored);
    EXPECT_EQ(kw->ReadInteger("S", "K", -7), c.integer);
    EXPECT_EQ(kw->ReadBool("S", "K", false), c.orFalse);
    EXPECT_EQ(kw->ReadBool("S", "K", true), c.orTrue);
  }
  EXPECT_EQ(kw->ReadInteger("S", "Missing", 5), 5);
  // Written as a subtraction because the literal 2147483648 does not fit in int; it is stored in
  // plain decimal, and booleans are stored as 1 and 0.
  kw->WriteInteger("S", "I", -2147483647 - 1);
  kw->WriteBool("S", "T", true);
  kw->WriteBool("S", "F", false);
  EXPECT_EQ(kw->ReadRawString("S", "I", ""), "-2147483648");
  EXPECT_EQ(kw->ReadRawString("S", "T", ""), "1");
  EXPECT_EQ(kw->ReadRawString("S", "F", ""), "0");
}

// A position is stored as Name.X and Name.Y in one section; a missing or unparsable key leaves
// that coordinate unchanged, and the size is never touched.
TEST_F(IniKwFixture, PositionsAreTwoKeysOfOneSection) {
  auto kw = OnFile(fnNone);
  TControl control(nullptr);
  control.SetBounds(12, 34, 100, 50);
  kw->ReadPosition("Window", "Pos", &control);  // both keys missing: unchanged
  EXPECT_EQ(control.Left(), 12);
  EXPECT_EQ(control.Top(), 34);

  kw->WritePosition("Window", "Pos", &control);
  EXPECT_EQ(LoadFileBytes(FRoot + "k.ini"), "[Window]\r\nPos.X=12\r\nPos.Y=34\r\n");

  kw->WriteRawString("Window", "Pos.X", "-40");
  kw->WriteRawString("Window", "Pos.Y", "oops");
  kw->ReadPosition("Window", "Pos", &control);
  EXPECT_EQ(control.Left(), -40);
  EXPECT_EQ(control.Top(), 34);
  EXPECT_EQ(control.Width(), 100);
}

// A FileName given in the description is kept; without one, Loaded derives it from the program
// file, so "SCHED.EXE" gives "Sched.ini", and a component with nothing written loads with
// ddApplication and fnNone.
TEST_F(IniKwFixture, LoadedFromDescriptions) {
  // The server's form names the file; the client's leaves it to the program's name.
  struct Case {
    const char* program;
    const char* description;
    AnsiString fileName;
  } cases[] = {
      {"Korinhub",
       "object Root: TComponent\n"
       "  object IniKw1: TIniKw\n"
       "    DefaultDir = ddApplication\n"
       "    FileName = 'Korinta.ini'\n"
       "    Fence = fnNone\n"
       "  end\n"
       "end\n",
       "Korinta.ini"},
      {"Korinta",
       "object Root: TComponent\n"
       "  object IniKw1: TIniKw\n"
       "    DefaultDir = ddApplication\n"
       "    Fence = fnNone\n"
       "  end\n"
       "end\n",
       "Korinta.ini"},
      {"SCHED.EXE",
       "object Root: TComponent\n"
       "  object IniKw1: TIniKw\n"
       "  end\n"
       "end\n",
       "Sched.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    SetProgramFileName(c.program);
    TComponent root(nullptr);
    ReadComponentText(&root, c.description, "");
    auto* kw = dynamic_cast<TIniKw*>(root.FindComponent("IniKw1"));
    ASSERT_NE(kw, nullptr);
    EXPECT_EQ(kw->FileName(), c.fileName);
    EXPECT_EQ(kw->FilePath(), ProgramDir() + c.fileName);
    EXPECT_EQ(kw->DefaultDir(), ddApplication);
    EXPECT_EQ(kw->Fence(), fnNone);
  }
}

// While designing, Loaded derives no name and an unwritten Fence becomes fnVer11Mode; moving away
// from fnVer11Mode shows one warning box with only an OK button, and moving back to it shows
// nothing.
TEST_F(IniKwFixture, InADesignerNoNameIsDerivedAndTheFenceDefaultsToVer11) {
  // Records message boxes instead of showing them, so their text and buttons can be checked.
  korinta::test::MessageBoxRecorder boxes;
  TIniKw unset(nullptr);
  unset.SetDesigning(true);
  unset.Loaded();
  EXPECT_EQ(unset.FileName(), "");
  EXPECT_EQ(unset.Fence(), fnVer11Mode);
  EXPECT_TRUE(boxes.Boxes.empty());

  unset.SetFence(fnNone);
  EXPECT_EQ(unset.Fence(), fnNone);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Text(0),
            "fnVer11Mode以外の値にすると、TIniKwのVer1.0とVer1.1で書き込んだﾌｧｲﾙを正しく読めない事があります。");
  EXPECT_EQ(boxes.Boxes[0].Buttons, std::vector<TMsgDlgBtn>{mbOK});
  unset.SetFence(fnVer11Mode);  // towards fnVer11Mode: no warning
  EXPECT_EQ(boxes.Boxes.size(), 1u);

  // A Fence set before Loaded counts as written and is kept, even though it equals the starting
  // value.
  TIniKw written(nullptr);  // a stored Fence, even the value it had, counts as written
  written.SetDesigning(true);
  written.SetFence(fnNone);
  written.Loaded();
  EXPECT_EQ(written.Fence(), fnNone);

  TIniKw running(nullptr);  // at run time the change warns of nothing
  running.SetFence(fnVer11Mode);
  running.SetFence(fnNone);
  EXPECT_EQ(boxes.Boxes.size(), 1u);
}
