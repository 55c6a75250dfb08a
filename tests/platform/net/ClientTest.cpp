// The TCP client component against plain POSIX listeners on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/net/NetTestUtil.h"

using namespace nettest;

namespace {

class ClientTest : public ::testing::Test {
 protected:
  // Each handler checks that its event comes from this client and from the socket first given to
  // OnConnect, then records the event as text in FLog.
  void SetUp() override {
    FClient.SetHost("127.0.0.1");
    FClient.SetPort(IntToStr(FListener.Port()));
    FClient.OnConnect = [this](TObject* Sender, TSocket S) {
      EXPECT_EQ(Sender, &FClient);
      EXPECT_EQ(FClient.SocketState(), ssConnected);
      FLog.push_back("connect " + FClient.PeerAddress(S));
      // FSocket stays INVALID_SOCKET until the first connect event, which ConnectAndAccept waits
      // for.
      FSocket = S;
    };
    FClient.OnData = [this](TObject*, TSocket S) {
      EXPECT_EQ(S, FSocket);
      ++FDataEvents;
      // With FReadInHandler false, the bytes stay in the socket and only the event count grows.
      if (!FReadInHandler) return;
      AnsiString text = FClient.ReceiveText();
      // An empty read adds nothing, so a data event without bytes leaves FLog unchanged.
      if (!text.empty()) FLog.push_back("data " + text);
    };
    FClient.OnClose = [this](TObject*, TSocket S) {
      EXPECT_EQ(S, FSocket);
      FLog.push_back("close");
    };
    FClient.OnError = [this](TObject*, int Error, const AnsiString& Msg) {
      // Every error must carry a message; only its code is kept.
      EXPECT_FALSE(Msg.empty());
      FErrors.push_back(Error);
    };
  }

  // Connects and takes the connection on the listener's side.
  Fd ConnectAndAccept() {
    FClient.Connect();
    // Accept runs the event loop, so the client's connect may complete during it; the wait below
    // covers the case in which it did not.
    Fd peer = FListener.Accept();
    EXPECT_TRUE(SpinUntil([&] { return FSocket != INVALID_SOCKET; }));
    return peer;
  }

  // Declared before FClient, so the listener exists and its port is known when SetUp runs.
  RawListener FListener;
  TTCPClient FClient;
  TSocket FSocket = INVALID_SOCKET;
  bool FReadInHandler = true;
  int FDataEvents = 0;
  std::vector<std::string> FLog;
  std::vector<int> FErrors;
};

class ClientCloseTest : public ClientTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClientCloseTest, ConnectsReceivesAndSeesTheServerClose) {
  // true ends the peer with a reset, false with an orderly close; the client must report both the
  // same way.
  const bool reset = GetParam();
  FClient.Connect();
  // Connect only starts the attempt, and the state stays connecting until the loop delivers the
  // outcome.
  EXPECT_EQ(FClient.SocketState(), ssConnecting);
  EXPECT_TRUE(FLog.empty()) << "the outcome comes later, not during the call";
  Fd peer = FListener.Accept();
  ASSERT_TRUE(SpinUntil([&] { return !FLog.empty(); }));
  // The client's local port is the remote port that the listener sees for this connection.
  EXPECT_EQ(FClient.LocalPort(FSocket), IntToStr(PortOf(peer.get(), true)));
  EXPECT_EQ(FClient.SocketHandle(), FSocket);

  ASSERT_TRUE(RawSend(peer.get(), "1,1,,2001,2001,04,11,,,[x]"));
  // Two entries: the connect and the data line.
  ASSERT_TRUE(SpinUntil([&] { return FLog.size() == 2; }));
  if (reset)
    peer.Reset();
  else
    peer.Close();
  // Both kinds of close end in the closed state with a close event, not an error.
  ASSERT_TRUE(SpinUntil([&] { return FClient.SocketState() == ssClosed; }));

  EXPECT_EQ(FLog, (std::vector<std::string>{"connect 127.0.0.1", "data 1,1,,2001,2001,04,11,,,[x]", "close"}));
  EXPECT_TRUE(FErrors.empty());
  EXPECT_EQ(FClient.SocketHandle(), INVALID_SOCKET);
  // After the close there is nothing left to read.
  EXPECT_EQ(FClient.ReceiveText(), "");
}

INSTANTIATE_TEST_SUITE_P(Closes, ClientCloseTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Reset" : "Orderly"); });

struct FailCase {
  const char* name;
  const char* host;
  bool freePort;     // else a port on which the listener listens
  bool duringCall;   // the error comes during Connect
  int error;         // 0: any
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }


class ClientFailTest : public ClientTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ClientFailTest, ReportsThroughOnError) {
  const FailCase& c = GetParam();
  FClient.SetHost(c.host);
  if (c.freePort) FClient.SetPort(IntToStr(FreePort()));
  FClient.Connect();
  // Errors found while starting the attempt arrive before Connect returns, as for the unknown and
  // empty hosts. A refused port is reported only later through the loop.
  EXPECT_EQ(FErrors.size(), c.duringCall ? 1u : 0u);
  ASSERT_TRUE(SpinUntil([&] { return !FErrors.empty(); }));
  // Runs ready events, so any second error would show in the count below.
  Pump();
  EXPECT_EQ(FErrors.size(), 1u);
  if (c.error) {
    EXPECT_EQ(FErrors[0], c.error);
  }
  // A failed attempt raises no connect, data or close event.
  EXPECT_TRUE(FLog.empty());
  EXPECT_EQ(FClient.SocketState(), ssClosed);
  EXPECT_EQ(FClient.SocketHandle(), INVALID_SOCKET);
}

INSTANTIATE_TEST_SUITE_P(Failures, ClientFailTest,
                         ::testing::Values(FailCase{"UnreachablePort", "127.0.0.1", true, false, ECONNREFUSED},
                                           FailCase{"UnknownHost", "no-such-host.invalid", false, true, 0},
                                           FailCase{"EmptyHost", "", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, ResolvesAHostName) {
  FClient.SetHost("localhost");
  Fd peer = ConnectAndAccept();
  // The name resolves to the loopback address shown in the connect entry.
  EXPECT_EQ(FLog, std::vector<std::string>{"connect 127.0.0.1"});
}

TEST_F(ClientTest, DisconnectDeliversWhatWasSentAndEndsOrderly) {
  FClient.Disconnect();  // nothing open: nothing happens
  EXPECT_TRUE(FErrors.empty());

  // The peer reads slowly, so most of what the client sends is still on its way at the end.
  int small = 4096;
  ::setsockopt(FListener.Handle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Leaves the "unread" bytes sitting in the client's socket.
  FReadInHandler = false;
  Fd peer = ConnectAndAccept();
  // A 1 MiB send buffer lets the socket take all 20000 bytes at once, so they are still in flight
  // when Disconnect runs.
  int large = 1 << 20;
  ::setsockopt(FSocket, SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
  // Bytes the client never reads must not turn its close into a reset.
  ASSERT_TRUE(RawSend(peer.get(), "unread"));
  // The data event shows that the unread bytes reached the client before it disconnects.
  ASSERT_TRUE(SpinUntil([&] { return FDataEvents > 0; }));
  const std::string text(20000, 'w');
  FClient.SendText(text);
  FClient.Disconnect();
  EXPECT_EQ(FClient.SocketState(), ssClosed);

  int end = 0;
  // A count of size_t max reads until the connection ends, and end records how it ended.
  EXPECT_TRUE(RawRead(peer.get(), static_cast<size_t>(-1), &end) == text);
  EXPECT_EQ(end, 1) << "an orderly close, not a reset";
  Pump();
  EXPECT_EQ(FLog, std::vector<std::string>{"connect 127.0.0.1"}) << "no close event for the own disconnect";
  EXPECT_TRUE(FErrors.empty());
  // Disconnecting again while closed does nothing.
  FClient.Disconnect();
}

TEST_F(ClientTest, DisconnectHandsOverWhatTheSocketHadNotTakenYet) {
  Fd peer = ConnectAndAccept();
  // With a 4096-byte send buffer, most of the 300000 bytes cannot enter the socket at once.
  int small = 4096;
  ::setsockopt(FSocket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string text(300000, 'q');
  FClient.SendText(text);  // most of it waits in the component
  // The peer reads on its own thread while the event loop hands the rest over after the
  // disconnect.
  std::string got;
  // Written by the reader thread and read by the test thread, hence atomic; got is read only after
  // join.
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    // Blocking mode makes recv wait for more bytes. The loop ends when recv returns 0 at the
    // orderly end, or less than 0 on error.
    int flags = ::fcntl(peer.get(), F_GETFL);
    ::fcntl(peer.get(), F_SETFL, flags & ~O_NONBLOCK);
    char buf[65536];
    ssize_t n;
    while ((n = ::recv(peer.get(), buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
    ended = true;
  });
  // Returns at once with the state closed, while the component still holds the rest of the text.
  FClient.Disconnect();
  EXPECT_EQ(FClient.SocketState(), ssClosed);
  // The event loop must run here, because that is where the component writes the remaining bytes.
  EXPECT_TRUE(SpinUntil([&] { return ended.load(); }));
  reader.join();
  // All 300000 bytes arrive in order, so Disconnect dropped nothing that SendText had accepted.
  EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(ClientTest, DataIsAnnouncedAgainOnlyAfterAReceive) {
  // Counts nested OnData calls: 1 for the outer handler, 2 for one raised inside it.
  int depth = 0;
  std::vector<std::string> seen;
  Fd peer;
  FClient.OnData = [&](TObject*, TSocket) {
    ++depth;
    if (depth == 1) Pump();  // a nested loop before reading: the same bytes are not announced again
    const AnsiString text = FClient.ReceiveText();
    seen.push_back(text + " at " + IntToStr(depth));
    if (text == "one") {
      // After reading, new bytes are announced even while this handler is still running.
      RawSend(peer.get(), "two");
      // Runs the loop inside the handler. "two" is announced here, at depth 2, because "one" was
      // already read.
      EXPECT_TRUE(SpinUntil([&] { return seen.size() == 2; }));
    }
    --depth;
  };
  peer = ConnectAndAccept();
  ASSERT_TRUE(RawSend(peer.get(), "one"));
  ASSERT_TRUE(SpinUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"one at 1", "two at 2"}));
}

TEST_F(ClientTest, ConnectOnlyFromTheClosedState) {
  Fd peer = ConnectAndAccept();
  // A second Connect while connected changes nothing: the handle and the state stay the same, and
  // no second connect event is raised.
  FClient.Connect();
  EXPECT_EQ(FClient.SocketHandle(), FSocket);
  EXPECT_EQ(FClient.SocketState(), ssConnected);
  Pump();
  EXPECT_EQ(FLog.size(), 1u);
}

TEST_F(ClientTest, TextSentWhileConnectingGoesOutOnceConnected) {
  FClient.Connect();
  FClient.SendText("early,");
  FClient.SendText("bird");
  Fd peer = FListener.Accept();
  // 10 is the length of "early,bird", so both pieces arrive, in order.
  EXPECT_EQ(RawRead(peer.get(), 10), "early,bird");
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(ClientTest, AnAttemptWithoutAnswerFailsAfterItsTime) {
  // The default attempt time is 10000 ms.
  EXPECT_EQ(FClient.ConnectTimeout(), 10000u);
  SilentListener silent;
  FClient.SetPort(IntToStr(silent.Port()));
  // At 300 ms, the timeout comes well within the 5-second wait below.
  FClient.SetConnectTimeout(300);
  FClient.Connect();
  EXPECT_EQ(FClient.SocketState(), ssConnecting);
  ASSERT_TRUE(SpinUntil([&] { return !FErrors.empty(); }, 5000));
  // The only error is ETIMEDOUT.
  EXPECT_EQ(FErrors, std::vector<int>{ETIMEDOUT});
  EXPECT_EQ(FClient.SocketState(), ssClosed);
  EXPECT_TRUE(FLog.empty());
  // A new attempt may start.
  FClient.SetPort(IntToStr(FListener.Port()));
  Fd peer = ConnectAndAccept();
  EXPECT_EQ(FLog, std::vector<std::string>{"connect 127.0.0.1"});
}

TEST_F(ClientTest, ReceiveLengthCountsTheBytesWaiting) {
  EXPECT_EQ(FClient.ReceiveLength(), 0u);
  FReadInHandler = false;
  Fd peer = ConnectAndAccept();
  EXPECT_EQ(FClient.ReceiveLength(), 0u);
  // A plain send, so exactly 10 bytes go out in one call.
  ASSERT_EQ(::send(peer.get(), "0123456789", 10, 0), 10);
  // With reading in the handler switched off, the count rises to 10 and stays there until read.
  ASSERT_TRUE(SpinUntil([&] { return FClient.ReceiveLength() == 10; }));
  EXPECT_EQ(FClient.ReceiveText(), "0123456789");
  EXPECT_EQ(FClient.ReceiveLength(), 0u);
}

TEST_F(ClientTest, SendingWithoutAConnectionIsAnError) {
  FClient.SendText("lost");
  // Sending while closed raises OnError with ENOTCONN instead of throwing.
  EXPECT_EQ(FErrors, std::vector<int>{ENOTCONN});
  EXPECT_EQ(FClient.ReceiveText(), "");
}

}  // namespace
