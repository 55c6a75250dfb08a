// The client with the real Korinhub in process and plain peers beside it on 127.0.0.1: an add
// and a delete reach every connected client, and the client's store, list and file follow.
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

}  // namespace
