// The client with the real Korinhub in process and plain peers beside it on 127.0.0.1: an add
// and a delete reach every connected client, and the client's store, list and file follow.
#include <fcntl.h>

#include "server/Unit1.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/server/ServerTestSupport.h"

using namespace clienttest;

namespace {

class WithKorinhub : public ClientWindows {
 protected:
  void SetUp() override {
    ClientWindows::SetUp();
    korinhub::RegisterServerClasses();
    WriteIni("[NetWork]\r\nServer=127.0.0.1\r\n");
    FHub = new korinhub::TForm1(nullptr);
    FHub->AfterConstruction();
    FHub->HiddenOnce = true;
    FHub->Edit1->SetText("0");
    FHub->Show();
    ASSERT_TRUE(SpinUntil([&] { return FHub->TCPServer1->SocketState() == ssListening; }));
    FPort = StrToInt(FHub->TCPServer1->LocalPort(FHub->TCPServer1->SocketHandle()));
  }
  void TearDown() override {
    FreeWindows();
    if (FHub) FHub->Free();
    FHub = nullptr;
    korinta::test::ProcessEvents();
    ClientWindows::TearDown();
  }
  int Connected() const { return FHub->TCPServer1->Clients().Count(); }

  korinhub::TForm1* FHub = nullptr;
  int FPort = 0;
};

TEST_F(WithKorinhub, AnAddAndADeleteReachEveryClient) {
  WriteIni("[NetWork]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(FPort) + "\r\n");
  Start();
  ASSERT_TRUE(SpinUntil([&] { return Status().find("にログインしました。") != std::string::npos; }));
  std::vector<std::unique_ptr<servertest::RawClient>> peers;
  for (int i = 0; i < 3; ++i) {
    peers.push_back(std::make_unique<servertest::RawClient>(FPort));
    ASSERT_TRUE(SpinUntil([&] { return Connected() == i + 2; }));
  }

  // A peer adds an entry: every client gets the request and then the peer's address.
  const std::string add = Sj("1,,2001,2001,04,11,,,[山田年休]");
  ASSERT_TRUE(peers[1]->Send(add));
  const std::string relayedAdd = "1," + add + "2,127.0.0.1";
  for (auto& p : peers) EXPECT_EQ(p->Read(relayedAdd.size()), relayedAdd);
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが127.0.0.1により更新されました。"; })) << Status();
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[山田年休]"});
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[山田年休]"});
  EXPECT_EQ(Read("yotei.dat"), "2001,2001,04,11,,,[山田年休]\r\n");

  // The client deletes it: its request comes back to it and reaches every peer.
  Form1->StatusBar1->Panels()->Items(0)->SetText("");
  Form1->ListBox1->SetItemIndex(0);
  Form1->Delete1Click(Form1->Delete1);
  const std::string relayedDelete = "1," + Sj("2,0,2001,2001,04,11,,,[山田年休]") + "2,127.0.0.1";
  for (auto& p : peers) EXPECT_EQ(p->Read(relayedDelete.size()), relayedDelete);
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが127.0.0.1により更新されました。"; })) << Status();
  EXPECT_TRUE(StoreLines().empty());
  EXPECT_TRUE(ListLines().empty());
  EXPECT_EQ(Read("yotei.dat"), "");
}

// Requests as peers send them through the relay: two in one send, one cut across sends, one
// longer than a receive of the relay. Every request is stored once and whole, in order.
class Joined : public WithKorinhub {
 protected:
  void SetUp() override {
    WithKorinhub::SetUp();
    WriteIni("[NetWork]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(FPort) + "\r\n");
    Start();
    ASSERT_TRUE(SpinUntil([&] { return Status().find("にログインしました。") != std::string::npos; }));
    FPeer = std::make_unique<servertest::RawClient>(FPort);
    ASSERT_TRUE(SpinUntil([&] { return Connected() == 2; }));
  }
  // The store, the file and the list hold Lines, in this order.
  void ExpectStored(const std::vector<std::string>& Lines) {
    EXPECT_EQ(StoreLines(), Lines);
    std::string file;
    for (const std::string& l : Lines) file += l + "\r\n";
    EXPECT_EQ(Read("yotei.dat"), file);
    EXPECT_EQ(ListLines().size(), Lines.size());
  }
  std::unique_ptr<servertest::RawClient> FPeer;
};

TEST_F(Joined, TwoRequestsInOneSend) {
  const std::string two = Sj("1,,2001,2001,04,11,,,[山田年休]1,,2001,2001,04,12,,,[鈴木出張]");
  ASSERT_TRUE(FPeer->Send(two));
  // The relay gave both as one request.
  const std::string relayed = "1," + two + "2,127.0.0.1";
  EXPECT_EQ(FPeer->Read(relayed.size()), relayed);
  ASSERT_TRUE(SpinUntil([&] { return StoreLines().size() == 2; }));
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが127.0.0.1により更新されました。"; })) << Status();
  ExpectStored({"2001,2001,04,11,,,[山田年休]", "2001,2001,04,12,,,[鈴木出張]"});
}

TEST_F(Joined, ARequestCutAcrossSendsInsideADoubleByteCharacter) {
  const std::string add = Sj("1,,2001,2001,04,11,,,[山田年休]");
  const size_t inside = add.find(Sj("年")) + 1;
  for (const std::string& piece : {add.substr(0, inside), add.substr(inside)}) {
    ASSERT_TRUE(FPeer->Send(piece));
    const std::string relayed = "1," + piece + "2,127.0.0.1";
    EXPECT_EQ(FPeer->Read(relayed.size()), relayed);
  }
  ASSERT_TRUE(SpinUntil([&] { return StoreLines().size() == 1; }));
  ExpectStored({"2001,2001,04,11,,,[山田年休]"});
}

TEST_F(Joined, ARequestLongerThanOneReceiveOfTheRelay) {
  std::string text;
  while (text.size() < 2300) text += Sj("休");
  const std::string entry = "2001,2001,04,11,,,[" + text + "]";
  ASSERT_TRUE(FPeer->Send("1,," + entry));
  ASSERT_TRUE(SpinUntil([&] { return StoreLines().size() == 1; }));
  korinta::test::ProcessEvents();
  ExpectStored({Utf8(entry)});
}

// Sends every byte of Bytes on Fd (non-blocking), running the event loop while the relay reads.
bool SendAll(int Fd, const std::string& Bytes) {
  size_t sent = 0;
  return SpinUntil(
      [&] {
        while (sent < Bytes.size()) {
          const ssize_t n = ::send(Fd, Bytes.data() + sent, Bytes.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) return false;
          sent += static_cast<size_t>(n);
        }
        return true;
      },
      60000);
}

// A colleague's burst: thousands of adds sent at once, with years, months and days ending in
// every digit. The relay joins and cuts them as its receives fall, also right after a field
// ending in "2"; every one is stored, whole and in order, and no box opens.
TEST_F(Joined, ABurstOfAddsSentAtOnce) {
  constexpr int kAdds = 2000;
  std::string burst;
  std::vector<std::string> lines;
  for (int i = 0; i < kAdds; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "%d,%d,%02d,%02d,,,", 2001 + i % 10, 2001 + i % 10, i % 12 + 1, i % 28 + 1);
    const std::string line = date + std::string("[一斉") + std::to_string(i) + "]";
    lines.push_back(line);
    burst += Sj("1,," + line);
  }
  // A peer of its own that sends it all as fast as the relay takes it.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(FPort));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  ASSERT_TRUE(SpinUntil([&] { return Connected() == 3; }));
  EXPECT_TRUE(SendAll(fd, burst));
  ASSERT_TRUE(SpinUntil([&] { return StoreLines().size() >= static_cast<size_t>(kAdds); }, 120000))
      << StoreLines().size();
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが127.0.0.1により更新されました。"; })) << Status();
  ExpectStored(lines);
  ::close(fd);
}

}  // namespace
