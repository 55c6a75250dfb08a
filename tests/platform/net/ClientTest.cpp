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
  void SetUp() override {
    client.SetHost("127.0.0.1");
    client.SetPort(IntToStr(listener.Port()));
    client.OnConnect = [this](TObject* Sender, TSocket S) {
      EXPECT_EQ(Sender, &client);
      EXPECT_EQ(client.SocketState(), ssConnected);
      log.push_back("connect " + client.PeerAddress(S));
      socket = S;
    };
    client.OnData = [this](TObject*, TSocket S) {
      EXPECT_EQ(S, socket);
      ++dataEvents;
      if (!readInHandler) return;
      AnsiString text = client.ReceiveText();
      if (!text.empty()) log.push_back("data " + text);
    };
    client.OnClose = [this](TObject*, TSocket S) {
      EXPECT_EQ(S, socket);
      log.push_back("close");
    };
    client.OnError = [this](TObject*, int Error, const AnsiString& Msg) {
      EXPECT_FALSE(Msg.empty());
      errors.push_back(Error);
    };
  }

  // Connects and takes the connection on the listener's side.
  Fd ConnectAndAccept() {
    client.Connect();
    Fd peer = listener.Accept();
    EXPECT_TRUE(SpinUntil([&] { return socket != INVALID_SOCKET; }));
    return peer;
  }

  RawListener listener;
  TTCPClient client;
  TSocket socket = INVALID_SOCKET;
  bool readInHandler = true;
  int dataEvents = 0;
  std::vector<std::string> log;
  std::vector<int> errors;
};

class ClientCloseTest : public ClientTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClientCloseTest, ConnectsReceivesAndSeesTheServerClose) {
  const bool reset = GetParam();
  client.Connect();
  EXPECT_EQ(client.SocketState(), ssConnecting);
  EXPECT_TRUE(log.empty()) << "the outcome comes later, not during the call";
  Fd peer = listener.Accept();
  ASSERT_TRUE(SpinUntil([&] { return !log.empty(); }));
  EXPECT_EQ(client.LocalPort(socket), IntToStr(PortOf(peer.get(), true)));
  EXPECT_EQ(client.SocketHandle(), socket);

  ASSERT_TRUE(RawSend(peer.get(), "1,1,,2001,2001,04,11,,,[x]"));
  ASSERT_TRUE(SpinUntil([&] { return log.size() == 2; }));
  if (reset)
    peer.Reset();
  else
    peer.Close();
  ASSERT_TRUE(SpinUntil([&] { return client.SocketState() == ssClosed; }));

  EXPECT_EQ(log, (std::vector<std::string>{"connect 127.0.0.1", "data 1,1,,2001,2001,04,11,,,[x]", "close"}));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(client.SocketHandle(), INVALID_SOCKET);
  EXPECT_EQ(client.ReceiveText(), "");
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
  client.SetHost(c.host);
  if (c.freePort) client.SetPort(IntToStr(FreePort()));
  client.Connect();
  EXPECT_EQ(errors.size(), c.duringCall ? 1u : 0u);
  ASSERT_TRUE(SpinUntil([&] { return !errors.empty(); }));
  Pump();
  EXPECT_EQ(errors.size(), 1u);
  if (c.error) {
    EXPECT_EQ(errors[0], c.error);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(client.SocketState(), ssClosed);
  EXPECT_EQ(client.SocketHandle(), INVALID_SOCKET);
}

INSTANTIATE_TEST_SUITE_P(Failures, ClientFailTest,
                         ::testing::Values(FailCase{"UnreachablePort", "127.0.0.1", true, false, ECONNREFUSED},
                                           FailCase{"UnknownHost", "no-such-host.invalid", false, true, 0},
                                           FailCase{"EmptyHost", "", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, ResolvesAHostName) {
  client.SetHost("localhost");
  Fd peer = ConnectAndAccept();
  EXPECT_EQ(log, std::vector<std::string>{"connect 127.0.0.1"});
}

TEST_F(ClientTest, DisconnectDeliversWhatWasSentAndEndsOrderly) {
  client.Disconnect();  // nothing open: nothing happens
  EXPECT_TRUE(errors.empty());

  // The peer reads slowly, so most of what the client sends is still on its way at the end.
  int small = 4096;
  ::setsockopt(listener.Handle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  readInHandler = false;
  Fd peer = ConnectAndAccept();
  int large = 1 << 20;
  ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
  // Bytes the client never reads must not turn its close into a reset.
  ASSERT_TRUE(RawSend(peer.get(), "unread"));
  ASSERT_TRUE(SpinUntil([&] { return dataEvents > 0; }));
  const std::string text(20000, 'w');
  client.SendText(text);
  client.Disconnect();
  EXPECT_EQ(client.SocketState(), ssClosed);

  int end = 0;
  EXPECT_TRUE(RawRead(peer.get(), static_cast<size_t>(-1), &end) == text);
  EXPECT_EQ(end, 1) << "an orderly close, not a reset";
  Pump();
  EXPECT_EQ(log, std::vector<std::string>{"connect 127.0.0.1"}) << "no close event for the own disconnect";
  EXPECT_TRUE(errors.empty());
  client.Disconnect();
}

TEST_F(ClientTest, DisconnectHandsOverWhatTheSocketHadNotTakenYet) {
  Fd peer = ConnectAndAccept();
  int small = 4096;
  ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string text(300000, 'q');
  client.SendText(text);  // most of it waits in the component
  // The peer reads on its own thread while the event loop hands the rest over after the
  // disconnect.
  std::string got;
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    int flags = ::fcntl(peer.get(), F_GETFL);
    ::fcntl(peer.get(), F_SETFL, flags & ~O_NONBLOCK);
    char buf[65536];
    ssize_t n;
    while ((n = ::recv(peer.get(), buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
    ended = true;
  });
  client.Disconnect();
  EXPECT_EQ(client.SocketState(), ssClosed);
  EXPECT_TRUE(SpinUntil([&] { return ended.load(); }));
  reader.join();
  EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClientTest, DataIsAnnouncedAgainOnlyAfterAReceive) {
  int depth = 0;
  std::vector<std::string> seen;
  Fd peer;
  client.OnData = [&](TObject*, TSocket) {
    ++depth;
    if (depth == 1) Pump();  // a nested loop before reading: the same bytes are not announced again
    const AnsiString text = client.ReceiveText();
    seen.push_back(text + " at " + IntToStr(depth));
    if (text == "one") {
      // After reading, new bytes are announced even while this handler is still running.
      RawSend(peer.get(), "two");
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
  client.Connect();
  EXPECT_EQ(client.SocketHandle(), socket);
  EXPECT_EQ(client.SocketState(), ssConnected);
  Pump();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ClientTest, TextSentWhileConnectingGoesOutOnceConnected) {
  client.Connect();
  client.SendText("early,");
  client.SendText("bird");
  Fd peer = listener.Accept();
  EXPECT_EQ(RawRead(peer.get(), 10), "early,bird");
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClientTest, SendingWithoutAConnectionIsAnError) {
  client.SendText("lost");
  EXPECT_EQ(errors, std::vector<int>{ENOTCONN});
  EXPECT_EQ(client.ReceiveText(), "");
}

}  // namespace
