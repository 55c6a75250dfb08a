// The driver of a fuzz target when the build has no libFuzzer.
//
//   fuzz_<name> <file or folder>...              replays every input (folders: every file in them)
//   fuzz_<name> -mutate=<seconds> [-seed=<n>] [-out=<folder>] <folder>...
//                                                mutates the inputs of the folders, deterministic
//                                                for a seed, until the time is up or a finding
//
// A finding is a crash, an exception that is not an Exception of the layer (the target lets
// those through), or an input that runs longer than the limit (1 s while mutating, 10 s on
// replay). Memory is bounded (2 GiB of address space beyond what the program holds at start),
// so a runaway allocation ends as std::bad_alloc, a finding too. While mutating, the input of a
// finding is written to the -out folder (default: the current folder) as finding-<hash>.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

using Bytes = std::vector<uint8_t>;

// What a signal handler or the watchdog needs to write the current input.
std::atomic<const Bytes*> g_current{nullptr};
std::atomic<long long> g_started{0};  // steady-clock milliseconds of the current run, 0: idle
std::string g_findingPath;            // set before each mutated run
bool g_mutating = false;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WriteRaw(const char* text) { (void)!::write(2, text, std::strlen(text)); }

// Async-signal-safe: writes the current input to its finding file.
void SaveCurrent() {
  const Bytes* in = g_current.load();
  if (!g_mutating || !in || g_findingPath.empty()) return;
  int fd = ::open(g_findingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < in->size()) {
    ssize_t n = ::write(fd, in->data() + done, in->size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  WriteRaw("finding written to ");
  WriteRaw(g_findingPath.c_str());
  WriteRaw("\n");
}

void OnFatalSignal(int sig) {
  WriteRaw("fuzz: fatal signal\n");
  SaveCurrent();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnTerminate() {
  WriteRaw("fuzz: std::terminate\n");
  SaveCurrent();
  std::abort();
}

void StartWatchdog(long long limitMs) {
  std::thread([limitMs] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      long long s = g_started.load();
      if (s != 0 && NowMs() - s > limitMs) {
        std::fprintf(stderr, "fuzz: an input ran longer than %lld ms\n", limitMs);
        SaveCurrent();
        std::_Exit(3);
      }
    }
  }).detach();
}

void BoundMemory() {
  // The address space the program holds now (libraries, the heap so far) plus 2 GiB.
  long long vm = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) vm = std::atoll(line.c_str() + 7) * 1024;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(vm + (2LL << 30));
  ::setrlimit(RLIMIT_AS, &limit);
}

// Runs one input; false (and a message) for an escaping exception.
bool RunOne(const Bytes& input, const std::string& name) {
  g_current = &input;
  g_started = NowMs();
  bool ok = true;
  try {
    LLVMFuzzerTestOneInput(input.data(), input.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz: %s: exception escaped: %s\n", name.c_str(), e.what());
    ok = false;
  } catch (...) {
    std::fprintf(stderr, "fuzz: %s: unknown exception escaped\n", name.c_str());
    ok = false;
  }
  g_started = 0;
  return ok;
}

Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> Inputs(const std::vector<std::string>& args) {
  std::vector<std::filesystem::path> files;
  for (const std::string& a : args) {
    if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(a))
        if (e.is_regular_file() && e.path().filename().string().rfind("README", 0) != 0) files.push_back(e.path());
    } else {
      files.push_back(a);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// One mutation step of the kinds that find faults in readers: bits, bytes, boundary numbers,
// removed, repeated or inserted ranges, and pieces of another input.
void Mutate(Bytes& b, const std::vector<Bytes>& pool, std::mt19937_64& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
  static const uint32_t kInteresting[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
                                          0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 16384, 4096};
  static const char* kTokens[] = {"(", ")", "<", ">", "{", "}", "'", "''", "#", "$", ",", "\"", "=", "[", "]",
                                  "\r\n", "\n", "\r", "\0", "end\n", "object A: TPanel\n", "item\n", "-", "9999999999",
                                  "1e19", "-2147483648", "#65536", "\x81", "\x82\xa0", "%s%d"};
  switch (rng() % 9) {
    case 0:
      if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
      break;
    case 1:
      if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng());
      break;
    case 2: {  // a boundary number, 1, 2 or 4 bytes little-endian
      if (b.empty()) break;
      uint32_t v = kInteresting[pick(std::size(kInteresting))];
      size_t width = size_t{1} << (rng() % 3), at = pick(b.size());
      for (size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
      break;
    }
    case 3: {  // remove a range
      if (b.empty()) break;
      size_t at = pick(b.size()), n = 1 + pick(std::min<size_t>(b.size() - at, 64));
      b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      break;
    }
    case 4: {  // repeat a range
      if (b.empty() || b.size() > (1u << 20)) break;
      size_t at = pick(b.size()), n = 1 + pick(std::min<size_t>(b.size() - at, 256));
      Bytes piece(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      size_t times = 1 + pick(rng() % 4 == 0 ? 200 : 4);
      for (size_t i = 0; i < times; ++i) b.insert(b.begin() + static_cast<long>(at), piece.begin(), piece.end());
      break;
    }
    case 5: {  // a token of the text formats
      const char* t = kTokens[pick(std::size(kTokens))];
      size_t len = *t ? std::strlen(t) : 1;
      b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), t, t + len);
      break;
    }
    case 6: {  // a piece of another input
      const Bytes& other = pool[pick(pool.size())];
      if (other.empty()) break;
      size_t from = pick(other.size()), n = 1 + pick(std::min<size_t>(other.size() - from, 512));
      b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), other.begin() + static_cast<long>(from),
               other.begin() + static_cast<long>(from + n));
      break;
    }
    case 7:  // cut the end
      if (!b.empty()) b.resize(pick(b.size()));
      break;
    default: {  // a digit run changed
      if (b.empty()) break;
      size_t at = pick(b.size());
      b[at] = static_cast<uint8_t>('0' + rng() % 10);
      break;
    }
  }
}

std::string HashName(const Bytes& b) {
  uint64_t h = 1469598103934665603ULL;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ULL;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = -1;
  unsigned long long seed = 1;
  std::string out = ".";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-mutate=", 0) == 0) seconds = std::atof(a.c_str() + 8);
    else if (a.rfind("-seed=", 0) == 0) seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    else if (a.rfind("-out=", 0) == 0) out = a.substr(5);
    else args.push_back(a);
  }
  std::vector<std::filesystem::path> files = Inputs(args);
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [-mutate=<seconds> [-seed=<n>] [-out=<folder>]] <file or folder>...\n", argv[0]);
    return 2;
  }
  std::set_terminate(OnTerminate);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, OnFatalSignal);
  BoundMemory();

  if (seconds < 0) {  // replay
    StartWatchdog(10000);
    int failed = 0;
    for (const auto& f : files) {
      Bytes in = ReadFile(f);
      if (!RunOne(in, f.string())) ++failed;
    }
    std::printf("replayed %zu inputs, %d failed\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
  }

  g_mutating = true;
  StartWatchdog(1000);
  std::vector<Bytes> pool;
  for (const auto& f : files) pool.push_back(ReadFile(f));
  std::mt19937_64 rng(seed);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  unsigned long long runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    Bytes in = pool[rng() % pool.size()];
    for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n) Mutate(in, pool, rng);
    if (in.size() > (1u << 20)) in.resize(1u << 20);
    g_findingPath = out + "/finding-" + HashName(in);
    ++runs;
    if (!RunOne(in, g_findingPath)) {
      SaveCurrent();
      std::printf("seed %llu: finding after %llu runs\n", seed, runs);
      return 1;
    }
    // Now and then an input joins the pool, so mutations build on each other.
    if (rng() % 64 == 0 && pool.size() < 4096) pool.push_back(std::move(in));
  }
  std::printf("seed %llu: %llu runs in %.0f s, no finding\n", seed, runs, seconds);
  return 0;
}
