// A program killed with SIGKILL at random moments while it saves a 10,000-line store leaves the
// whole old or the whole new store, byte for byte, and nothing a later start could read as
// data. KORINTA_CRASH_KILLS sets the number of kills (100), KORINTA_CRASH_SEED the seed of the
// moments (a random one otherwise; it is printed).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "tests/platform/rtl/CrashStores.h"
#include "tests/platform/rtl/TestUtil.h"

namespace {

unsigned long long EnvNumber(const char* name, unsigned long long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Starts the saver on File with store First; returns its process once it is about to save.
pid_t StartSaver(const std::string& file, int first) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    const std::string which = std::to_string(first);
    ::execl(KORINTA_CRASH_SAVER, KORINTA_CRASH_SAVER, file.c_str(), which.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  char ready = 0;
  ssize_t n;
  do n = ::read(out[0], &ready, 1);
  while (n < 0 && errno == EINTR);
  ::close(out[0]);
  if (n != 1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// A name only a save's temporary file has: ".yotei.dat.~<pid>.<six characters>".
bool IsTemporaryName(const std::string& entry) {
  const std::string prefix = ".yotei.dat.~";
  if (entry.rfind(prefix, 0) != 0) return false;
  size_t dot = entry.find('.', prefix.size());
  return dot != std::string::npos && dot > prefix.size() && entry.size() - dot - 1 == 6 &&
         entry.find_first_not_of("0123456789", prefix.size()) == dot;
}

}  // namespace

TEST(CrashSafety, KilledSavesLeaveTheWholeOldOrNewStoreAndNothingElse) {
  const unsigned long long kills = EnvNumber("KORINTA_CRASH_KILLS", 100);
  const unsigned long long seed = EnvNumber("KORINTA_CRASH_SEED", std::random_device{}());
  TempDir dir;
  const std::string file = dir.File("yotei.dat");
  TStringList stores[2];
  FillCrashStore(stores[0], 0);
  FillCrashStore(stores[1], 1);
  const std::string text[2] = {stores[0].Text(), stores[1].Text()};
  ASSERT_NE(text[0], text[1]);

  // The moments spread over about eight saves on this machine (measured, never asserted).
  auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) stores[i % 2].SaveToFile(file);  // ends holding store 0
  const long long saveUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count() / 3;
  const long long longest = 8 * saveUs + 2000;
  std::uniform_int_distribution<long long> moment(0, longest);
  std::mt19937_64 rng(seed);

  unsigned long long wholeOld = 0, wholeNew = 0, leftovers = 0;
  int current = 0;
  for (unsigned long long k = 0; k < kills; ++k) {
    const long long delayUs = moment(rng);
    pid_t pid = StartSaver(file, 1 - current);
    ASSERT_GT(pid, 0) << "the saver did not start";
    // The kill lands at a random moment of the saves: this wait is the moment itself.
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";

    const std::string content = ContentOf(file);
    if (content == text[current]) {
      ++wholeOld;
    } else if (content == text[1 - current]) {
      ++wholeNew;
      current = 1 - current;
    } else {
      ADD_FAILURE() << "kill " << k << " after " << delayUs << " us (seed " << seed << "): the file holds "
                    << content.size() << " bytes of neither store";
      break;
    }
    for (const std::string& entry : dir.Entries()) {
      if (entry == "yotei.dat") continue;
      if (IsTemporaryName(entry)) {
        ++leftovers;  // killed between naming and the rename; the next save removes it
      } else {
        ADD_FAILURE() << "kill " << k << " (seed " << seed << ") left " << entry;
      }
    }
  }
  // The next save in the folder leaves the store alone beside nothing.
  stores[current].SaveToFile(file);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"yotei.dat"});
  EXPECT_EQ(wholeOld + wholeNew, kills);
  EXPECT_GT(wholeNew, 0u) << "no kill landed after a finished save";
  std::printf("crash safety: seed %llu, %llu kills (moments up to %lld us, a save takes about %lld us): "
              "%llu whole old, %llu whole new, %llu temporary files left by a kill, all removed by the next save\n",
              seed, kills, longest, saveUs, wholeOld, wholeNew, leftovers);
  RecordProperty("seed", std::to_string(seed));
  RecordProperty("whole_old", std::to_string(wholeOld));
  RecordProperty("whole_new", std::to_string(wholeNew));
  RecordProperty("leftovers", std::to_string(leftovers));
}
