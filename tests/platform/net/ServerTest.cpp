// The TCP server component against plain POSIX clients on 127.0.0.1.
#include <gtest/gtest.h>

#include <netdb.h>

#include <vector>

#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/net/NetTestUtil.h"

using namespace nettest;

namespace {

// Fixture that starts a server on a port the system picks and turns each event into one line of
// FLog. A test can then compare the whole order of accepts, data and closes with a single expected
// list.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer.SetPort("0");
    // Every error must come from this server; only the error code is kept.
    FServer.OnError = [this](TObject* Sender, int Error, const AnsiString&) {
      EXPECT_EQ(Sender, &FServer);
      FErrors.push_back(Error);
    };
    FServer.OnAccept = [this](TObject*, TSocket S) {
      // The count is read inside the accept event, so it shows whether the new client is already
      // in Clients; the order test expects "accept 4" for the fourth client.
      FLog.push_back("accept " + IntToStr(FServer.Clients().Count()) + " " + FServer.PeerAddress(S));
      FAccepted.push_back(S);
    };
    FServer.OnData = [this](TObject*, TSocket S) {
      AnsiString text = FServer.ReceiveText(S);
      // Data events that yield no text add no line, so the expected logs stay exact.
      if (!text.empty()) FLog.push_back("data " + text);
    };
    FServer.OnClose = [this](TObject*, TSocket S) {
      const TClientList& c = FServer.Clients();
      bool listed = false;
      // Records whether the closing socket is still in Clients while its close event runs; the
      // tests expect "listed", and PeerAddress must still answer.
      for (int i = 0; i < c.Count(); ++i) listed = listed || c[i] == S;
      FLog.push_back(std::string("close ") + (listed ? "listed " : "unlisted ") + FServer.PeerAddress(S));
    };
    FServer.StartListening();
    ASSERT_EQ(FServer.SocketState(), ssListening);
    // LocalPort returns text; the number is the port the raw clients connect to.
    FPort = StrToInt(FServer.LocalPort(FServer.SocketHandle()));
    ASSERT_GT(FPort, 0);
  }

  // A plain client whose connection the server has accepted.
  Fd Join() {
    // Taking the count before connecting lets the wait below see this client's accept event, so
    // FAccepted.back() is this client's socket on the server.
    const size_t before = FAccepted.size();
    Fd fd = RawConnect(FPort);
    EXPECT_GE(fd.get(), 0);
    EXPECT_TRUE(SpinUntil([&] { return FAccepted.size() > before; }));
    return fd;
  }

  TTCPServer FServer;
  int FPort = 0;
  std::vector<std::string> FLog;
  std::vector<int> FErrors;
  std::vector<TSocket> FAccepted;
};

struct CloseCase {
  const char* name;
  // Data is sent before the client leaves, or nothing when it is null; when reset is set the
  // client resets the connection instead of closing it.
  const char* data;  // sent before the client leaves; null for none
  bool reset;
};
// Lets GoogleTest print the case by its name.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }


class ServerCloseTest : public ServerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ServerCloseTest, AcceptThenDataThenCloseWhileStillListed) {
  const CloseCase& c = GetParam();
  Fd client = Join();
  if (c.data) {
    ASSERT_TRUE(RawSend(client.get(), c.data));
    // Waiting for the accept and data lines makes sure the data event comes before the close.
    ASSERT_TRUE(SpinUntil([&] { return FLog.size() == 2; }));
  }
  if (c.reset)
    client.Reset();
  else
    client.Close();
  // The client has left the list; the log is complete only once this happens.
  ASSERT_TRUE(SpinUntil([&] { return FServer.Clients().Count() == 0; }));

  std::vector<std::string> expected{"accept 1 127.0.0.1"};
  if (c.data) expected.push_back(std::string("data ") + c.data);
  expected.push_back("close listed 127.0.0.1");
  EXPECT_EQ(FLog, expected);
  EXPECT_TRUE(FErrors.empty()) << "a reset is an ordinary close";
  EXPECT_EQ(FServer.SocketState(), ssListening);
}

INSTANTIATE_TEST_SUITE_P(Closes, ServerCloseTest,
                         ::testing::Values(CloseCase{"Orderly", "hello", false}, CloseCase{"Reset", nullptr, true},
                                           CloseCase{"ResetAfterData", "hello", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, ClientsKeepTheOrderOfAcceptance) {
  std::vector<Fd> peers;
  for (int i = 0; i < 4; ++i) peers.push_back(Join());
  const TClientList& clients = FServer.Clients();
  ASSERT_EQ(clients.Count(), 4);
  // Items(i) and operator[] index the same list in order of acceptance.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(clients.Items(i), FAccepted[static_cast<size_t>(i)]);
  EXPECT_EQ(FLog[3], "accept 4 127.0.0.1") << "the count at accept includes the new client";
  // An index past either end raises EListError.
  EXPECT_THROW(clients.Items(4), EListError);
  EXPECT_THROW(clients[-1], EListError);

  // The second one leaves: the others keep their order.
  peers[1].Close();
  ASSERT_TRUE(SpinUntil([&] { return clients.Count() == 3; }));
  EXPECT_EQ(clients[0], FAccepted[0]);
  EXPECT_EQ(clients[1], FAccepted[2]);
  EXPECT_EQ(clients[2], FAccepted[3]);
}

TEST_F(ServerTest, StopListeningClosesClientsWithoutCloseEvents) {
  std::vector<Fd> peers;
  for (int i = 0; i < 3; ++i) peers.push_back(Join());
  FLog.clear();

  FServer.StopListening();
  EXPECT_EQ(FServer.SocketState(), ssClosed);
  EXPECT_EQ(FServer.Clients().Count(), 0);
  EXPECT_EQ(FServer.SocketHandle(), INVALID_SOCKET);
  // RawEnd returns 1 when the peer sees an orderly end of stream.
  for (Fd& p : peers) EXPECT_EQ(RawEnd(p.get()), 1) << "each client sees an orderly close";
  EXPECT_LT(RawConnect(FPort).get(), 0) << "nothing listens any more";
  // Running pending events shows that no late close event follows StopListening.
  Pump();
  EXPECT_TRUE(FLog.empty());
  EXPECT_TRUE(FErrors.empty());

  // A second StopListening on a closed server raises no error.
  FServer.StopListening();  // not listening: nothing happens
  EXPECT_TRUE(FErrors.empty());

  // The port can be taken again at once, although the closed connections linger on it.
  FServer.SetPort(IntToStr(FPort));
  FServer.StartListening();
  EXPECT_EQ(FServer.SocketState(), ssListening);
  EXPECT_TRUE(FErrors.empty());
  Fd again = Join();
  EXPECT_EQ(FServer.Clients().Count(), 1);
}

TEST_F(ServerTest, FreeingTheServerClosesItsClients) {
  Fd peer;
  {
    TTCPServer other;
    other.SetPort("0");
    other.StartListening();
    // The peer outlives the server, which is freed at the end of this block.
    peer = RawConnect(StrToInt(other.LocalPort(other.SocketHandle())));
    ASSERT_TRUE(SpinUntil([&] { return other.Clients().Count() == 1; }));
  }
  EXPECT_EQ(RawEnd(peer.get()), 1);
}

TEST_F(ServerTest, ASecondServerOnTheSamePortFails) {
  TTCPServer second;
  std::vector<int> secondErrors;
  // The error comes while the second server is already back in the closed state, and it carries a
  // message.
  second.OnError = [&](TObject*, int Error, const AnsiString& Msg) {
    EXPECT_EQ(second.SocketState(), ssClosed);
    EXPECT_FALSE(Msg.empty());
    secondErrors.push_back(Error);
  };
  second.SetPort(IntToStr(FPort));
  second.StartListening();
  // The bind fails with EADDRINUSE, reported exactly once.
  EXPECT_EQ(secondErrors, std::vector<int>{EADDRINUSE});
  EXPECT_EQ(second.SocketState(), ssClosed);
  EXPECT_EQ(second.SocketHandle(), INVALID_SOCKET);
}

TEST_F(ServerTest, ListensOnAServiceName) {
  // A service above the privileged ports whose port is free here.
  for (const char* name : {"postgresql", "mysql", "x11"}) {
    const servent* s = ::getservbyname(name, "tcp");
    if (!s) continue;
    Fd probe(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in sa = Loopback(ntohs(static_cast<uint16_t>(s->s_port)));
    // A throwaway bind checks that the service's port is free; when it is taken, the next name is
    // tried.
    if (::bind(probe.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) continue;
    // Closing the probe frees the port before the server binds it.
    probe.Close();

    TTCPServer named;
    named.SetPort(name);
    named.StartListening();
    ASSERT_EQ(named.SocketState(), ssListening);
    EXPECT_EQ(named.LocalPort(named.SocketHandle()), IntToStr(ntohs(static_cast<uint16_t>(s->s_port))));
    // The first usable service is enough; the skip below runs only when none was free.
    return;
  }
  GTEST_SKIP() << "no known service port is free";
}

TEST_F(ServerTest, SendingToASocketThatIsNoClientIsRefused) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  Fd mine(pair[0]), theirs(pair[1]);
  // One byte waits in mine, so the later recv shows whether ReceiveText took it.
  ASSERT_TRUE(RawSend(theirs.get(), "x"));

  FServer.SendText(mine.get(), "secret");
  EXPECT_EQ(FErrors, std::vector<int>{ENOTCONN});
  char c;
  // The other end is non-blocking, so recv returns -1 when nothing arrived.
  EXPECT_EQ(::recv(theirs.get(), &c, 1, 0), -1) << "nothing was written to the foreign socket";
  EXPECT_EQ(FServer.ReceiveText(mine.get()), "");
  EXPECT_EQ(::recv(mine.get(), &c, 1, 0), 1) << "nothing was read from it either";
  AnsiString address = "kept";
  // PeerAddress returns false and leaves its output argument untouched.
  EXPECT_FALSE(FServer.PeerAddress(mine.get(), address));
  EXPECT_EQ(address, "kept");
  EXPECT_EQ(FServer.LocalPort(mine.get()), "");
}

TEST_F(ServerTest, SendingToAClientThatResetIsItsClose) {
  Fd peer = Join();
  const TSocket s = FAccepted[0];
  peer.Reset();
  // Before the server has seen the reset: the sends fail because the peer has gone.
  FServer.SendText(s, "1,request");
  FServer.SendText(s, "2,127.0.0.1");
  ASSERT_TRUE(SpinUntil([&] { return FServer.Clients().Count() == 0; }));
  EXPECT_TRUE(FErrors.empty());
  // The failed sends end in the ordinary close event for a listed client, with no error.
  EXPECT_EQ(FLog.back(), "close listed 127.0.0.1");
}

}  // namespace
