// The client and server components talking to each other on 127.0.0.1.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/net/WSocket.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/net/NetTestUtil.h"

using namespace nettest;

namespace {

// A listening server and a way to connect clients to it.
class ClientServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port "0" lets the system pick a free port, and clients learn the real one through LocalPort
    // on the listening handle.
    FServer.SetPort("0");
    // Every error event from the server or from any client made by NewClient lands in FErrors, so
    // each test can end by checking that it stayed empty.
    FServer.OnError = [this](TObject*, int Error, const AnsiString&) { FErrors.push_back(Error); };
    FServer.OnAccept = [this](TObject*, TSocket S) { FAccepted.push_back(S); };
    FServer.StartListening();
    // An ASSERT in SetUp stops the test before its body runs if the server could not listen.
    ASSERT_EQ(FServer.SocketState(), ssListening);
  }

  // Each client targets the fixture's server and shares its error log. The caller owns the client
  // and sets its other handlers before Connect.
  std::unique_ptr<TTCPClient> NewClient() {
    auto c = std::make_unique<TTCPClient>();
    c->SetHost("127.0.0.1");
    c->SetPort(FServer.LocalPort(FServer.SocketHandle()));
    c->OnError = [this](TObject*, int Error, const AnsiString&) { FErrors.push_back(Error); };
    return c;
  }

  TTCPServer FServer;
  // Handles in the order the server accepted them; FiftyClientsAtOnce compares this order with the
  // server's own client list.
  std::vector<TSocket> FAccepted;
  std::vector<int> FErrors;
};

TEST_F(ClientServerTest, PortTextsThatAreNeitherServiceNorNumberRaiseTheConversionError) {
  // Each text must be rejected both by the server and by a client. The texts are letters, empty,
  // trailing junk, an inner space, and numbers outside the port range such as 70000 and -1.
  for (const char* text : {"abc", "", "9x", "90 1", "70000", "-1"}) {
    const AnsiString expected = Format("'%s' は整数ではありません"_sj, text);
    TTCPServer s;
    // A bad port must show up only as the exception, never through OnError.
    s.OnError = [&](TObject*, int, const AnsiString&) { ADD_FAILURE() << "no error event for " << text; };
    s.SetPort(text);
    try {
      s.StartListening();
      ADD_FAILURE() << "server accepted " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    // A failed StartListening leaves the server closed.
    EXPECT_EQ(s.SocketState(), ssClosed);

    std::unique_ptr<TTCPClient> c = NewClient();
    c->SetPort(text);
    try {
      c->Connect();
      ADD_FAILURE() << "client accepted " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_EQ(c->SocketState(), ssClosed);
  }
  // The client failures also came as exceptions, so the shared error log is still empty.
  EXPECT_TRUE(FErrors.empty());

  // The platform's integer forms are port numbers too.
  const int port = StrToInt(FServer.LocalPort(FServer.SocketHandle()));
  // For a server on port 40000 these are " 40000", "+40000" and "$9c40", and each must reach the
  // same listener.
  for (const AnsiString& text : {" " + IntToStr(port), "+" + IntToStr(port), Format("$%x", port)}) {
    std::unique_ptr<TTCPClient> c = NewClient();
    bool connected = false;
    c->OnConnect = [&](TObject*, TSocket) { connected = true; };
    c->SetPort(text);
    c->Connect();
    // Connect returns before the connection is made, so the event loop runs until OnConnect fires.
    EXPECT_TRUE(SpinUntil([&] { return connected; })) << text;
  }
  EXPECT_TRUE(FErrors.empty());
}

// One direction of the large transfer; name labels the generated test.
struct LargeCase {
  const char* name;
  bool fromClient;
};
// Makes gtest print the case name instead of raw bytes.
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }


class LargeSendTest : public ClientServerTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeSendTest, EveryByteArrivesInOrderInBlocksOfAtMost1024) {
  std::string big(100 * 1024, '\0');
  // Byte i is 'A' plus 7i mod 26, so i = 1 gives 'H' and i = 4 gives 'C'. The content changes
  // along the buffer instead of being one repeated byte.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('A' + i * 7 % 26);
  // "tail" goes out in a second SendText and must arrive after all of the big text.
  const std::string expected = big + "tail";

  std::string received;
  size_t largest = 0;
  // Both ends feed the same collector, so one test body serves both directions. largest keeps the
  // biggest single ReceiveText result.
  auto take = [&](const AnsiString& block) {
    largest = std::max(largest, block.size());
    received += block;
  };
  FServer.OnData = [&](TObject*, TSocket S) { take(FServer.ReceiveText(S)); };
  std::unique_ptr<TTCPClient> client = NewClient();
  client->OnData = [&](TObject*, TSocket) { take(client->ReceiveText()); };
  TSocket clientSocket = INVALID_SOCKET;
  client->OnConnect = [&](TObject*, TSocket S) { clientSocket = S; };
  client->Connect();
  // Both ends must be up: the client's handle is needed for one direction and the accepted handle
  // for the other.
  ASSERT_TRUE(SpinUntil([&] { return clientSocket != INVALID_SOCKET && FAccepted.size() == 1; }));

  // A small send buffer makes the socket take the text in many pieces.
  const TSocket sender = GetParam().fromClient ? clientSocket : FAccepted[0];
  int small = 4096;
  // Set after the connection exists and only on the sending side, so the component must hand the
  // 100 KiB over in many pieces.
  ASSERT_EQ(::setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  if (GetParam().fromClient) {
    client->SendText(big);
    client->SendText("tail");
  } else {
    FServer.SendText(FAccepted[0], big);
    FServer.SendText(FAccepted[0], "tail");
  }
  // Waits for at least the full length; the exact comparison follows, so surplus bytes fail there
  // instead of hanging here.
  ASSERT_TRUE(SpinUntil([&] { return received.size() >= expected.size(); }));
  EXPECT_TRUE(received == expected) << "received " << received.size() << " bytes";
  // Each ReceiveText call yields at most 1024 bytes, however much is queued.
  EXPECT_LE(largest, 1024u);
  EXPECT_TRUE(FErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(Directions, LargeSendTest,
                         ::testing::Values(LargeCase{"ClientToServer", true}, LargeCase{"ServerToClient", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientServerTest, NotificationsArriveInsideNestedLoops) {
  // The server's accept handler and the client's connect handler each run a nested loop (as a
  // modal form or message box would); the data events must come inside them.
  std::unique_ptr<TTCPClient> client = NewClient();
  // These point at the running nested loops and are null outside them; the data handlers use this
  // to tell whether they run nested.
  QEventLoop* serverLoop = nullptr;
  QEventLoop* clientLoop = nullptr;
  std::vector<std::string> log;

  FServer.OnAccept = [&](TObject*, TSocket S) {
    FAccepted.push_back(S);
    QEventLoop loop;
    serverLoop = &loop;
    // The timer ends the loop only if the expected data never comes.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // only if the test fails
    loop.exec();
    serverLoop = nullptr;
    log.push_back("server loop ended");
  };
  FServer.OnData = [&](TObject*, TSocket S) {
    log.push_back(std::string("server data ") + FServer.ReceiveText(S) + (serverLoop ? " nested" : ""));
    FServer.SendText(S, "pong");
    // Quitting the server's loop takes effect only when control returns to it. The client's loop,
    // opened later inside it, must return first, which gives the log order checked below.
    if (serverLoop) serverLoop->quit();
  };
  client->OnConnect = [&](TObject*, TSocket) {
    QEventLoop loop;
    clientLoop = &loop;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // ping goes out before the nested loop starts, so its arrival and the reply both happen while
    // both loops run.
    client->SendText("ping");
    loop.exec();
    clientLoop = nullptr;
    log.push_back("client loop ended");
  };
  client->OnData = [&](TObject*, TSocket) {
    log.push_back(std::string("client data ") + client->ReceiveText() + (clientLoop ? " nested" : ""));
    if (clientLoop) clientLoop->quit();
  };
  client->Connect();
  // Four entries: two data lines and two loop endings.
  ASSERT_TRUE(SpinUntil([&] { return log.size() == 4; }));
  // The client's loop runs inside the server's, so it ends first.
  EXPECT_EQ(log, (std::vector<std::string>{"server data ping nested", "client data pong nested", "client loop ended",
                                           "server loop ended"}));
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(ClientServerTest, FiftyClientsAtOnce) {
  constexpr int kClients = 50;
  // Whatever a connection sends comes straight back to it.
  FServer.OnData = [&](TObject*, TSocket S) { FServer.SendText(S, FServer.ReceiveText(S)); };  // echo
  std::vector<TSocket> closedBy;
  FServer.OnClose = [&](TObject*, TSocket S) { closedBy.push_back(S); };

  std::vector<std::unique_ptr<TTCPClient>> clients;
  std::vector<std::string> got(kClients);
  int connected = 0, closed = 0;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(NewClient());
    TTCPClient* c = clients.back().get();
    // c and i are captured by value because the loop variables change; connected is shared by
    // every client.
    c->OnConnect = [&connected, c, i](TObject*, TSocket) {
      ++connected;
      c->SendText("client-" + IntToStr(i));
    };
    // Appends because one echo may arrive over more than one data event.
    c->OnData = [&got, c, i](TObject*, TSocket) { got[static_cast<size_t>(i)] += c->ReceiveText(); };
    c->OnClose = [&closed](TObject*, TSocket) { ++closed; };
    c->Connect();
    // Handles ready events between connects, so the server accepts while clients are still being
    // created.
    Pump();
  }
  ASSERT_TRUE(SpinUntil([&] {
    // Done only when all 50 clients connected, all were accepted, and each got back exactly its
    // own "client-i".
    if (connected < kClients || static_cast<int>(FAccepted.size()) < kClients) return false;
    for (int i = 0; i < kClients; ++i)
      if (got[static_cast<size_t>(i)] != "client-" + IntToStr(i)) return false;
    return true;
  }, 60000)) << connected << " connected, " << FAccepted.size() << " accepted";

  const TClientList& list = FServer.Clients();
  ASSERT_EQ(list.Count(), kClients);
  // The server's client list holds the handles in accept order.
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(list[i], FAccepted[static_cast<size_t>(i)]);

  // Ending the server closes every connection: each client hears of it, the server does not.
  FServer.StopListening();
  ASSERT_TRUE(SpinUntil([&] { return closed == kClients; }));
  for (auto& c : clients) EXPECT_EQ(c->SocketState(), ssClosed);
  // The server raises no OnClose for connections that it ends itself.
  EXPECT_TRUE(closedBy.empty());
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(ClientServerTest, AnExceptionInAHandlerEndsOnlyThatEvent) {
  std::vector<std::string> shown;
  // Receives exceptions that escape socket event handlers; the message of each is recorded.
  SetExceptionHandler([&](const std::exception& E) { shown.push_back(E.what()); });
  std::vector<std::string> received;
  FServer.OnData = [&](TObject*, TSocket S) {
    received.push_back(FServer.ReceiveText(S));
    throw EConvertError("bad");
  };
  std::unique_ptr<TTCPClient> client = NewClient();
  bool connected = false;
  client->OnConnect = [&](TObject*, TSocket) { connected = true; };
  client->Connect();
  ASSERT_TRUE(SpinUntil([&] { return connected; }));
  client->SendText("one");
  ASSERT_TRUE(SpinUntil([&] { return received.size() == 1; }));
  client->SendText("two");
  // A second data event still arrives, so the exception ended only the first event and neither the
  // connection nor the server.
  ASSERT_TRUE(SpinUntil([&] { return received.size() == 2; }));
  // Removed before the test ends because the handler refers to the local vector shown.
  SetExceptionHandler(nullptr);
  EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
  // Each throw reached the handler exactly once.
  EXPECT_EQ(shown, (std::vector<std::string>{"bad", "bad"}));
}

TEST_F(ClientServerTest, AHandlerMayFreeItsComponent) {
  std::unique_ptr<TTCPClient> client = NewClient();
  bool connected = false, clientGone = false;
  client->OnConnect = [&](TObject*, TSocket) { connected = true; };
  client->OnClose = [&](TObject*, TSocket) {
    // Frees the client from inside its own close event; the test passes only if the component
    // copes with being destroyed during its own event.
    client.reset();
    clientGone = true;
  };
  client->Connect();
  ASSERT_TRUE(SpinUntil([&] { return connected && FAccepted.size() == 1; }));

  // The server stops in the middle of its data event; its client sees the close and frees itself.
  auto other = std::make_unique<TTCPServer>();
  other->SetPort("0");
  FServer.OnData = [&](TObject*, TSocket S) {
    FServer.ReceiveText(S);
    // Stopping closes every connection, including the one whose data event is running, so the
    // client sees a close.
    FServer.StopListening();
  };
  client->SendText("bye");
  ASSERT_TRUE(SpinUntil([&] { return clientGone; }));

  // And a server that frees itself in its own data event.
  other->OnData = [&](TObject*, TSocket S) {
    other->ReceiveText(S);
    // From here on other is null, and the SpinUntil below waits for exactly that.
    other.reset();
  };
  other->StartListening();
  // A plain POSIX peer, so the only component involved is the server that frees itself.
  Fd peer = RawConnect(StrToInt(other->LocalPort(other->SocketHandle())));
  // Waits until the server has accepted before sending, so the data event belongs to this
  // connection.
  ASSERT_TRUE(SpinUntil([&] { return other->Clients().Count() == 1; }));
  ASSERT_TRUE(RawSend(peer.get(), "x"));
  ASSERT_TRUE(SpinUntil([&] { return !other; }));
  // Freeing the server closed the peer's connection in the orderly way, so RawEnd gives 1.
  EXPECT_EQ(RawEnd(peer.get()), 1);
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(ClientServerTest, LocalHostAddressIsDottedOrEmpty) {
  // The address may be empty; when it is not, it must parse as a dotted IPv4 address.
  const AnsiString address = FServer.LocalHostAddress();
  in_addr a;
  if (!address.empty()) {
    EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &a), 1) << address;
  }
  EXPECT_TRUE(FErrors.empty());
}

}  // namespace
