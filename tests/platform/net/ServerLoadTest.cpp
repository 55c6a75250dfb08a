// The TCP server component under clients that do not play along: peers that stop reading,
// peers that read only late, a process out of descriptors, and many connects at once.
#include <gtest/gtest.h>

#include <malloc.h>
#include <poll.h>

#include <string>
#include <vector>

#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/net/NetTestUtil.h"

using namespace nettest;

namespace {

constexpr size_t kKiB = 1024;
// A receive window small enough that the system holds little for a peer that does not read.
constexpr int kSmallBuffer = 4096;

std::string Pattern(size_t Size, int Seed = 0) {
  std::string s(Size, '\0');
  for (size_t i = 0; i < Size; ++i) s[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(Seed)) % 26);
  return s;
}

// AddressSanitizer's allocator leaves the C library's heap figures at 0.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapFiguresKept = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapFiguresKept = false;
#else
constexpr bool kHeapFiguresKept = true;
#endif
#else
constexpr bool kHeapFiguresKept = true;
#endif

// Bytes the process holds on its heap.
size_t HeapInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

class ServerLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer.SetPort("0");
    FServer.OnError = [this](TObject*, int Error, const AnsiString&) { FErrors.push_back(Error); };
    FServer.OnAccept = [this](TObject*, TSocket S) { FAccepted.push_back(S); };
    FServer.OnData = [this](TObject*, TSocket S) { FServer.SendText(S, FServer.ReceiveText(S)); };  // echo
    FServer.OnClose = [this](TObject*, TSocket S) {
      bool listed = false;
      for (int i = 0; i < FServer.Clients().Count(); ++i) listed = listed || FServer.Clients()[i] == S;
      FCloses.push_back({S, listed});
    };
    FServer.StartListening();
    ASSERT_EQ(FServer.SocketState(), ssListening);
    FPort = StrToInt(FServer.LocalPort(FServer.SocketHandle()));
  }

  // A plain client the server has accepted; with a small receive window when Slow is set, and
  // then the server's side of it gets a small send buffer too, so that what it does not read
  // stays in the server's queue.
  Fd Join(bool Slow = false) {
    const size_t before = FAccepted.size();
    Fd fd = RawConnect(FPort, Slow ? kSmallBuffer : 0);
    EXPECT_GE(fd.get(), 0);
    EXPECT_TRUE(SpinUntil([&] { return FAccepted.size() > before; }));
    if (Slow && FAccepted.size() > before) {
      int small = kSmallBuffer;
      ::setsockopt(FAccepted.back(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    return fd;
  }

  struct Close {
    TSocket Socket;
    bool Listed;  // still in Clients during its event
    bool operator==(const Close&) const = default;
  };

  TTCPServer FServer;
  int FPort = 0;
  std::vector<int> FErrors;
  std::vector<TSocket> FAccepted;
  std::vector<Close> FCloses;
};

TEST_F(ServerLoadTest, AClientWhoseQueuePassesTheBoundIsClosedOnceAndTheOthersGoOn) {
  Fd stuck = Join(true);  // never reads
  Fd reader = Join();
  const TSocket s = FAccepted[0], r = FAccepted[1];
  const std::string chunk = Pattern(64 * kKiB);
  constexpr int kChunks = 32;  // 2 MiB to each

  std::string got;
  for (int i = 0; i < kChunks; ++i) {
    if (FCloses.empty()) {
      FServer.SendText(s, chunk);
      EXPECT_TRUE(FCloses.empty()) << "the close comes from the event loop, not from inside a send";
    }
    FServer.SendText(r, chunk);
    got += RawRead(reader.get(), static_cast<size_t>(i + 1) * chunk.size() - got.size());
  }
  ASSERT_TRUE(SpinUntil([&] { return !FCloses.empty(); })) << "the stuck client was never closed";
  EXPECT_EQ(FCloses, (std::vector<Close>{{s, true}}));
  EXPECT_TRUE(FErrors.empty());
  ASSERT_EQ(FServer.Clients().Count(), 1);
  EXPECT_EQ(FServer.Clients()[0], r);
  std::string all;
  for (int i = 0; i < kChunks; ++i) all += chunk;
  EXPECT_TRUE(got == all) << "the reading client got " << got.size() << " bytes";
  EXPECT_EQ(RawEnd(stuck.get()), -ECONNRESET) << "the rest was thrown away";

  // Its close was the only one: the other client's leaving is the next.
  reader.Close();
  ASSERT_TRUE(SpinUntil([&] { return FCloses.size() == 2; }));
  Pump();
  EXPECT_EQ(FCloses, (std::vector<Close>{{s, true}, {r, true}}));
  EXPECT_EQ(FServer.Clients().Count(), 0);
  EXPECT_EQ(FServer.SocketState(), ssListening);
}

TEST_F(ServerLoadTest, AQueueGivesItsMemoryBackOnceItHasDrained) {
  if (!kHeapFiguresKept) GTEST_SKIP() << "under AddressSanitizer mallinfo2() reports no heap use";
  Fd slow = Join(true);
  const TSocket s = FAccepted[0];
  const std::string big = Pattern(768 * kKiB);
  const size_t before = HeapInUse();
  FServer.SendText(s, big);
  ASSERT_GT(HeapInUse(), before + 512 * kKiB) << "most of it waits in the queue";
  EXPECT_TRUE(RawRead(slow.get(), big.size()) == big);
  EXPECT_LT(HeapInUse(), before + 128 * kKiB);
  EXPECT_TRUE(FCloses.empty());
  EXPECT_TRUE(FErrors.empty());

  // The connection goes on as before.
  ASSERT_TRUE(RawSend(slow.get(), "ping"));
  EXPECT_EQ(RawRead(slow.get(), 4), "ping");
}

struct SlowCloseCase {
  const char* name;
  bool stop;  // the server stops listening; else each peer ends its sending side
};
void PrintTo(const SlowCloseCase& c, std::ostream* os) { *os << c.name; }

class SlowCloseTest : public ServerLoadTest, public ::testing::WithParamInterface<SlowCloseCase> {};

TEST_P(SlowCloseTest, PeersThatReadOnlyAfterTheCloseBeganStillGetEveryByte) {
  constexpr int kPeers = 5;
  const size_t size = 256 * kKiB;
  std::vector<Fd> peers;
  for (int i = 0; i < kPeers; ++i) peers.push_back(Join(true));
  for (int i = 0; i < kPeers; ++i) FServer.SendText(FAccepted[static_cast<size_t>(i)], Pattern(size, i));

  if (GetParam().stop) {
    FServer.StopListening();
  } else {
    for (Fd& p : peers) ::shutdown(p.get(), SHUT_WR);
    ASSERT_TRUE(SpinUntil([&] { return FServer.Clients().Count() == 0; }));
  }
  // Each closing connection waits for its reader without holding up the others.
  for (int i = 0; i < kPeers; ++i) {
    int end = 0;
    const std::string got = RawRead(peers[static_cast<size_t>(i)].get(), static_cast<size_t>(-1), &end);
    EXPECT_TRUE(got == Pattern(size, i)) << "peer " << i << " got " << got.size() << " bytes";
    EXPECT_EQ(end, 1) << "peer " << i;
  }
  EXPECT_TRUE(FErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(Closes, SlowCloseTest,
                         ::testing::Values(SlowCloseCase{"StopListening", true}, SlowCloseCase{"PeersLeave", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerLoadTest, APeerThatNeverReadsIsClosedWhenItsTimeIsUp) {
  Fd stuck = Join(true);
  const TSocket s = FAccepted[0];
  const std::string big = Pattern(256 * kKiB);
  FServer.SendText(s, big);
  FServer.StopListening();
  EXPECT_TRUE(SpinUntil([&] { return ::fcntl(s, F_GETFD) == -1 && errno == EBADF; }, 10000))
      << "the server gave up on the rest";

  int end = 0;
  const std::string got = RawRead(stuck.get(), static_cast<size_t>(-1), &end);
  EXPECT_LT(got.size(), big.size());
  EXPECT_TRUE(got == big.substr(0, got.size())) << "what came came in order";
  EXPECT_EQ(end, 1);
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(ServerLoadTest, RunningOutOfDescriptorsPausesAcceptingAndNothingElse) {
  if (!kDescriptorsMayRunOut) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  Fd first = Join();
  Fd waiting = RawConnect(FPort);  // stands in the listen queue: no event has run since
  ASSERT_GE(waiting.get(), 0);
  {
    NoNewDescriptors limit;
    ASSERT_TRUE(limit.Lowered());
    ASSERT_TRUE(RawSend(first.get(), "ping"));
    EXPECT_EQ(RawRead(first.get(), 4), "ping") << "the accepted client is served meanwhile";
    Pump();
    EXPECT_EQ(FAccepted.size(), 1u);
    EXPECT_TRUE(FErrors.empty());
  }
  ASSERT_TRUE(SpinUntil([&] { return FAccepted.size() == 2; })) << "accepting goes on once descriptors are free";
  ASSERT_TRUE(RawSend(waiting.get(), "pong"));
  EXPECT_EQ(RawRead(waiting.get(), 4), "pong");
  EXPECT_TRUE(FErrors.empty());
  EXPECT_EQ(FServer.SocketState(), ssListening);
}

TEST_F(ServerLoadTest, ConnectsMadeWhileTheServerIsBusyAllStandAndAreTakenAtOneReadiness) {
  constexpr int kPeers = 64;
  std::vector<Fd> peers;
  const sockaddr_in sa = Loopback(FPort);
  for (int i = 0; i < kPeers; ++i) {
    peers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    ::connect(peers.back().get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  }
  // The server's loop does not run meanwhile: the system alone must hold every connection.
  QDeadlineTimer deadline(5000);
  int standing = 0;
  while (standing < kPeers && !deadline.hasExpired()) {
    std::vector<pollfd> waits;
    for (const Fd& p : peers) waits.push_back({p.get(), POLLOUT, 0});
    ::poll(waits.data(), waits.size(), 10);
    standing = 0;
    for (const pollfd& w : waits) {
      int error = -1;
      socklen_t len = sizeof error;
      if ((w.revents & POLLOUT) && ::getsockopt(w.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
        ++standing;
    }
  }
  ASSERT_EQ(standing, kPeers) << "connects were left hanging";

  ASSERT_TRUE(SpinUntil([&] { return !FAccepted.empty(); }));
  EXPECT_EQ(FAccepted.size(), static_cast<size_t>(kPeers)) << "every pending connection is taken at once";
  ASSERT_TRUE(SpinUntil([&] { return FAccepted.size() == static_cast<size_t>(kPeers); }));
  for (int i = 0; i < kPeers; ++i) ASSERT_TRUE(RawSend(peers[static_cast<size_t>(i)].get(), "p" + std::to_string(i)));
  for (int i = 0; i < kPeers; ++i) {
    const std::string expected = "p" + std::to_string(i);
    EXPECT_EQ(RawRead(peers[static_cast<size_t>(i)].get(), expected.size()), expected);
  }
  EXPECT_TRUE(FErrors.empty());
}

}  // namespace
