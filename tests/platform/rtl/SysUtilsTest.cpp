#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <csignal>

#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

TEST(StrToInt, AcceptsDecimalAndDollarHex) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"0", 0},           {"42", 42},         {"  7", 7},          {"+5", 5},
               {"-12", -12},       {"007", 7},         {"$1F", 31},         {"$ff", 255},
               {"-$10", -16},      {"$101", 257},      {"2147483647", 2147483647},
               {"-2147483648", -2147483647 - 1},       {"$7FFFFFFF", 2147483647}, {"$FFFFFFFF", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToInt, RejectsEverythingElseWithTheConversionMessage) {
  const char* bad[] = {"",   " ",  "-",     "$",   "12abc", "1 ",          "0x1F", "1.5", "\t1",
                       "abc", "+-1", "2147483648", "-2147483649", "$100000000", "１２"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'"_sj + text + "' は整数ではありません"_sj);
    }
  }
  EXPECT_EQ(StrToIntDef("x", -3), -3);
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

TEST(Format, SubstitutesStringsAndIntegers) {
  EXPECT_EQ(Format("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"_sj, 5), "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (5)"_sj);
  EXPECT_EQ(Format("%s に書き込めません"_sj, AnsiString("/a/b.ini")), "/a/b.ini に書き込めません"_sj);
  EXPECT_EQ(Format("%d:%.2d:%.2d %s %%", 9, 5, 7, "x"), "9:05:07 x %");
  EXPECT_EQ(Format("[%4d][%-3s][%x]", -5, "a", 255), "[  -5][a  ][ff]");
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%s %s", "one"), EConvertError);
}

TEST(Paths, SplitOnSlash) {
  EXPECT_EQ(ExtractFilePath("/opt/k/Korinta"), "/opt/k/");
  EXPECT_EQ(ExtractFileName("/opt/k/Korinta"), "Korinta");
  EXPECT_EQ(ExtractFilePath("Korinta.ini"), "");
  EXPECT_EQ(ProgramFolder(), ExtractFilePath(ProgramFileName()));
  EXPECT_EQ(ProgramFolder().back(), '/');
  EXPECT_TRUE(FileExists(ProgramFileName()));
  EXPECT_TRUE(DirectoryExists(ProgramFolder()));
  EXPECT_FALSE(FileExists(ProgramFolder()));
  EXPECT_EQ(WindowsDirectory().back(), '/');
}

TEST(Files, SaveReplacesWholeAndLoadReadsBack) {
  TempDir dir;
  AnsiString f = dir.File("yotei.dat");
  EXPECT_THROW(LoadFileBytes(f), EFOpenError);
  SaveFileBytes(f, "first");
  SaveFileBytes(f, std::string("a\0b", 3));
  EXPECT_EQ(LoadFileBytes(f), std::string("a\0b", 3));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"yotei.dat"});  // no temporary file left behind either
  EXPECT_THROW(SaveFileBytes(dir.File("missing/x.dat"), "x"), EFCreateError);
}

namespace {
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}
}  // namespace

// The old content stays whole under every other name and open descriptor: a new file takes
// the name, the old one is never truncated or written over.
TEST(Files, SaveReplacesTheOldFileWithoutTouchingIt) {
  TempDir dir;
  AnsiString f = dir.File("yotei.dat");
  SaveFileBytes(f, "old schedule\r\n");
  ::chmod(f.c_str(), 0640);
  ASSERT_EQ(::link(f.c_str(), dir.File("held").c_str()), 0);
  int fd = ::open(f.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  SaveFileBytes(f, "new\r\n");
  EXPECT_EQ(LoadFileBytes(f), "new\r\n");
  EXPECT_EQ(ContentOf(dir.File("held")), "old schedule\r\n");
  char buf[64];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  ::close(fd);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "old schedule\r\n");
  EXPECT_EQ(StatOf(f).st_mode & 07777, 0640u);  // the file's mode is kept
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"held", "yotei.dat"}));
}

// Saves that are refused, or fail on the way, leave the old file whole and nothing beside it.
TEST(Files, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  AnsiString f = dir.File("yotei.dat");
  const std::string old = "20010410,1,x\r\n";
  SaveFileBytes(f, old);
  // A full disk half way: the file size limit stops the write after 4 KiB.
  int rc = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    try {
      SaveFileBytes(f, std::string(1 << 16, 'x'));
    } catch (const EFCreateError& e) {
      return e.Message() == "ファイル "_sj + f + " を作成できません"_sj ? 1 : 3;
    }
    return 0;
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(ContentOf(f), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"yotei.dat"});
  // A read-only file is not written; its write bits decide, also for root.
  ::chmod(f.c_str(), 0444);
  EXPECT_THROW(SaveFileBytes(f, "new"), EFCreateError);
  EXPECT_EQ(ContentOf(f), old);
  EXPECT_EQ(StatOf(f).st_mode & 07777, 0444u);
  // Something that is no plain file is not replaced.
  ::mkdir(dir.File("folder.dat").c_str(), 0700);
  ::mkfifo(dir.File("fifo.dat").c_str(), 0600);
  EXPECT_THROW(SaveFileBytes(dir.File("folder.dat"), "x"), EFCreateError);
  int reader = ::open(dir.File("fifo.dat").c_str(), O_RDONLY | O_NONBLOCK);  // a wrong writer never blocks
  EXPECT_THROW(SaveFileBytes(dir.File("fifo.dat"), "x"), EFCreateError);
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(StatOf(dir.File("fifo.dat")).st_mode));
  EXPECT_THROW(LoadFileBytes(dir.File("fifo.dat")), EFOpenError);  // and loading it never waits
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo.dat", "folder.dat", "yotei.dat"}));
}

// A save killed between naming its temporary file and the rename leaves ".<name>.~<pid>.<six
// characters>"; the next save of that file removes such names whose process has gone, and
// leaves alone those of a running process, of other files, and anything else.
TEST(Files, NextSaveRemovesTheTemporaryFilesOfKilledSaves) {
  TempDir dir;
  AnsiString f = dir.File("yotei.dat");
  SaveFileBytes(f, "old");
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  const std::vector<std::string> removed{".yotei.dat.~" + dead + ".aB3xYz", ".yotei.dat.~" + dead + ".000000"};
  const std::vector<std::string> kept{".yotei.dat.~" + alive + ".aB3xYz",  // a save still running
                                      ".User.dat.~" + dead + ".aB3xYz",    // another file's
                                      ".yotei.dat.~" + dead + ".short", ".yotei.dat.~x" + dead + ".aB3xYz",
                                      "yotei.dat.bak"};
  for (const std::string& name : removed) SaveFileBytes(dir.File(name), "half");
  for (const std::string& name : kept) SaveFileBytes(dir.File(name), "other");
  ::mkdir(dir.File(".yotei.dat.~" + dead + ".folder").c_str(), 0700);  // not a file: kept
  SaveFileBytes(f, "new");
  EXPECT_EQ(ContentOf(f), "new");
  std::vector<std::string> expected = kept;
  expected.push_back("yotei.dat");
  expected.push_back(".yotei.dat.~" + dead + ".folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Entries(), expected);
}

// A symbolic link stays a link and its target gets the new content, also along a chain of
// links and for a link whose target does not exist yet.
TEST(Files, SaveWritesThroughSymbolicLinks) {
  TempDir dir;
  ::mkdir(dir.File("real").c_str(), 0700);
  SaveFileBytes(dir.File("real/yotei.dat"), "old");
  ASSERT_EQ(::symlink("real/yotei.dat", dir.File("link1").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("link1").c_str(), dir.File("link2").c_str()), 0);
  ASSERT_EQ(::symlink("real/later.dat", dir.File("dangling").c_str()), 0);
  SaveFileBytes(dir.File("link2"), "through two");
  SaveFileBytes(dir.File("dangling"), "created");
  EXPECT_EQ(ContentOf(dir.File("real/yotei.dat")), "through two");
  EXPECT_EQ(ContentOf(dir.File("real/later.dat")), "created");
  for (const char* link : {"link1", "link2", "dangling"}) EXPECT_TRUE(S_ISLNK(StatOf(dir.File(link)).st_mode)) << link;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"dangling", "link1", "link2", "real"}));
  // A loop of links is refused.
  ASSERT_EQ(::symlink("loopB", dir.File("loopA").c_str()), 0);
  ASSERT_EQ(::symlink("loopA", dir.File("loopB").c_str()), 0);
  EXPECT_THROW(SaveFileBytes(dir.File("loopA"), "x"), EFCreateError);
}

// An ordinary user's rights (root steps down for this): a file that cannot be read, or that
// belongs to another and is not writable for the user, is never replaced; a writable file in a
// folder that takes no new file is written in place.
TEST(Files, SaveHonoursTheUsersRights) {
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  AnsiString f = dir.File("yotei.dat"), secret = dir.File("secret.dat"), other = dir.File("other.dat");
  SaveFileBytes(f, "old content, longer than the new");
  SaveFileBytes(secret, "unreadable");
  ::chmod(f.c_str(), 0666);
  ::chmod(secret.c_str(), 0200);
  GiveToUser(f);
  GiveToUser(secret);
  std::vector<AnsiString> refused{secret, dir.File("new.dat")};
  if (::geteuid() == 0) {  // only root can stand another's file here
    SaveFileBytes(other, "not mine");
    ::chmod(other.c_str(), 0644);
    refused.push_back(other);
  }
  ino_t inode = StatOf(f).st_ino;
  ::chmod(dir.Path().c_str(), 0555);
  int rc = RunInChild(
      [&] {
        for (const AnsiString& p : refused) {
          try {
            SaveFileBytes(p, "x");
            return 1;
          } catch (const EFCreateError&) {
          }
        }
        SaveFileBytes(f, "new");
        return 0;
      },
      true);
  ::chmod(dir.Path().c_str(), 0755);
  if (rc == kChildCannotStepDown) GTEST_SKIP() << "cannot run a child as an ordinary user";
  EXPECT_EQ(rc, 0);
  ::chmod(secret.c_str(), 0600);
  EXPECT_EQ(ContentOf(secret), "unreadable");
  EXPECT_EQ(ContentOf(f), "new");
  EXPECT_EQ(StatOf(f).st_ino, inode);
  if (::geteuid() == 0) {
    EXPECT_EQ(ContentOf(other), "not mine");
  }
  EXPECT_EQ(dir.Entries().size(), refused.size() == 3 ? 3u : 2u);  // nothing new beside them
}

TEST(Compare, CaseBlindByLocale) {
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_TRUE(AnsiSameText("Ｙａｍａｄａ"_sj, "ｙａｍａｄａ"_sj));
  EXPECT_FALSE(AnsiSameText("ａ"_sj, "a"));  // width is not case
  EXPECT_FALSE(AnsiSameText("あ"_sj, "ア"_sj));
  // Single-byte texts: letters fold, nothing else does.
  EXPECT_TRUE(AnsiSameText("Tanaka[Nenkyu]", "TANAKA[nenkyu]"));
  EXPECT_FALSE(AnsiSameText("Tanaka", "Tanak"));
  EXPECT_FALSE(AnsiSameText("@[\\]^", "`{|}~"));  // a bit apart from the letters' case bit
  EXPECT_FALSE(AnsiSameText("Tanaka", "Ｔａｎａｋａ"_sj));
  EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
  EXPECT_GT(AnsiCompareText("b", "A"), 0);
  // SameText folds A to Z only.
  EXPECT_TRUE(SameText("Caption", "CAPTION"));
  EXPECT_FALSE(SameText("Ｙａｍａｄａ"_sj, "ｙａｍａｄａ"_sj));
  EXPECT_FALSE(SameText("ab", "abc"));
}

// Only single-byte characters fold; a double-byte character's second byte is compared as it is.
TEST(Compare, SameTextFoldsOnlySingleByteLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ア", "ヂ", false},             // 83 41 and 83 61
      {"Server", "SERVER", true},
      {"ｱServer", "ｱserver", true},     // a half-width kana is one byte
      {"アServer", "アserver", true},
      {"Pos.ア", "POS.ヂ", false},
      {"Aア", "aア", true},
      {"ⅱ", "俉", false},             // FA 41 and FA 61: an extension character's second byte
      {"髙﨑Server", "髙﨑SERVER", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameText(Utf8ToSjis(c.a), Utf8ToSjis(c.b)), c.same);
  }
  // A lead byte at the very end, and a lead byte that swallows a letter.
  EXPECT_TRUE(SameText("a\x83", "A\x83"));
  EXPECT_FALSE(SameText("\x83" "A" "b", "\x83" "a" "B"));
  EXPECT_TRUE(SameText("\x83" "A" "b", "\x83" "A" "B"));
}
