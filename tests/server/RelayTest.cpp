// The server window's connections: the relay to every client and the list of clients.
#include "tests/platform/net/NetTestUtil.h"
#include "tests/server/ServerTestSupport.h"

using namespace servertest;

namespace {

const std::string kRequest = Utf8ToSjis("1,,2001,2001,04,11,,,[山田年休]");

class ServerRelay : public ServerWindow {
 protected:
  void SetUp() override {
    ServerWindow::SetUp();
    WriteIni();
    StartKeptVisible();
    ASSERT_TRUE(Listening());
  }
};

TEST_F(ServerRelay, OneClientAloneGetsItsRequestBackThenItsOwnAddress) {
  auto a = Connect();
  ASSERT_TRUE(a->Send(kRequest));
  const std::string expected = "1," + kRequest + "2,127.0.0.1";
  EXPECT_EQ(a->Read(expected.size()), expected);
}

TEST_F(ServerRelay, EveryClientGetsTheRequestThenTheSendersAddress) {
  auto a = Connect("127.0.0.1");
  auto b = Connect("127.0.0.2");
  auto c = Connect("127.0.0.3");
  ASSERT_TRUE(b->Send(kRequest));
  const std::string fromB = "1," + kRequest + "2,127.0.0.2";
  for (RawClient* r : {a.get(), b.get(), c.get()}) EXPECT_EQ(r->Read(fromB.size()), fromB);

  // Nothing else was sent: the next relay is all each of them gets next.
  ASSERT_TRUE(c->Send("x"));
  for (RawClient* r : {a.get(), b.get(), c.get()}) EXPECT_EQ(r->Read(14), "1,x2,127.0.0.3");
  // The list and the status are the relay's business no more than the request is.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
  EXPECT_EQ(Status(), "現在 3 台接続されています");
}

TEST_F(ServerRelay, OneReceiveIsOneRelayedMessage) {
  auto a = Connect();
  auto b = Connect("127.0.0.2");
  // Longer than one receive: the first 1024 bytes and the rest go out as two requests, each
  // with its own sender's address.
  std::string longRequest(1500, 'a');
  for (size_t i = 0; i < longRequest.size(); ++i) longRequest[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(a->Send(longRequest));
  const std::string expected =
      "1," + longRequest.substr(0, 1024) + "2,127.0.0.1" + "1," + longRequest.substr(1024) + "2,127.0.0.1";
  EXPECT_EQ(b->Read(expected.size()), expected);
  EXPECT_EQ(a->Read(expected.size()), expected);

  // Two requests that are read in one receive go out as one.
  ASSERT_TRUE(b->Send("ab"));
  ASSERT_TRUE(b->Send("cd"));
  EXPECT_EQ(a->Read(17), "1,abcd2,127.0.0.2");
  EXPECT_EQ(b->Read(17), "1,abcd2,127.0.0.2");
}

TEST_F(ServerRelay, ADataNotificationWithNothingToReadStillRelays) {
  auto a = Connect();
  auto b = Connect("127.0.0.2");
  // The announcement of bytes that were read already: the receive yields nothing.
  FForm->TCPServer1Data(FForm->TCPServer1, FForm->TCPServer1->Clients().Items(1));
  EXPECT_EQ(a->Read(13), "1,2,127.0.0.2");
  EXPECT_EQ(b->Read(13), "1,2,127.0.0.2");
}

TEST_F(ServerRelay, CountTextAtAcceptAndCloseAndTheListeningTextWhenTheLastLeaves) {
  const std::string listening = ListeningText("0");
  EXPECT_EQ(Status(), listening);
  auto a = Connect("127.0.0.1");
  EXPECT_EQ(Status(), "現在 1 台接続されています");
  auto b = Connect("127.0.0.2");
  EXPECT_EQ(Status(), "現在 2 台接続されています");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));

  Leave(a);
  EXPECT_EQ(Status(), "現在 1 台接続されています");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.2"}));
  Leave(b);
  EXPECT_EQ(Status(), listening);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ServerRelay, EqualAddressesGiveEqualLinesAndALeaverTakesTheUpperOne) {
  auto a = Connect("127.0.0.1");
  auto b = Connect("127.0.0.2");
  auto c = Connect("127.0.0.1");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.1"}));
  Leave(c);  // the later of the two leaves; the upper line goes
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.2", "127.0.0.1"}));
  EXPECT_EQ(Status(), "現在 2 台接続されています");
  Leave(b);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1"}));
  // The relay goes on for the one left.
  ASSERT_TRUE(a->Send("z"));
  EXPECT_EQ(a->Read(14), "1,z2,127.0.0.1");
}

TEST_F(ServerRelay, AClientThatStopsReadingIsDroppedOnceAndTheOthersGetEveryRelay) {
  auto stuck = Connect("127.0.0.2", 4096);  // never reads
  auto sender = Connect("127.0.0.1");
  auto other = Connect("127.0.0.2");
  int small = 4096;
  ::setsockopt(FForm->TCPServer1->Clients().Items(0), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

  const std::string request(1000, 'r');
  const std::string relay = "1," + request + "2,127.0.0.1";
  std::string toSender, toOther;
  size_t rounds = 0;
  // One request at a time until the stuck client's share passes a megabyte (and a few after).
  size_t after = 0;
  while (rounds < 2000 && after < 5) {
    if (Lines().size() < 3) ++after;
    ASSERT_TRUE(sender->Send(request));
    ++rounds;
    toSender += sender->Read(rounds * relay.size() - toSender.size());
    toOther += other->Read(rounds * relay.size() - toOther.size());
  }
  EXPECT_EQ(after, 5u) << "the stuck client was never dropped";
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"})) << "one line went, for one close";
  EXPECT_EQ(Status(), "現在 2 台接続されています");
  std::string all;
  for (size_t i = 0; i < rounds; ++i) all += relay;
  EXPECT_TRUE(toSender == all) << toSender.size() << " of " << all.size() << " bytes";
  EXPECT_TRUE(toOther == all) << toOther.size() << " of " << all.size() << " bytes";
  EXPECT_TRUE(FBoxes.Boxes.empty());
}

TEST_F(ServerRelay, RunningOutOfDescriptorsShowsNoErrorAndTheServerGoesOn) {
  if (!nettest::kDescriptorsMayRunOut) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  auto a = Connect("127.0.0.1");
  RawClient waiting(Port(), "127.0.0.2");  // stands in the listen queue: no event has run since
  ASSERT_TRUE(waiting.Connected());
  {
    nettest::NoNewDescriptors limit;
    ASSERT_TRUE(limit.Lowered());
    ASSERT_TRUE(a->Send("x"));
    EXPECT_EQ(a->Read(14), "1,x2,127.0.0.1");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1"}));
  }
  ASSERT_TRUE(SpinUntil([&] { return Lines().size() == 2; }));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
  EXPECT_EQ(Status(), "現在 2 台接続されています");
  ASSERT_TRUE(waiting.Send("y"));
  EXPECT_EQ(a->Read(14), "1,y2,127.0.0.2");
  EXPECT_TRUE(FBoxes.Boxes.empty());
  EXPECT_TRUE(Listening());
}

}  // namespace
