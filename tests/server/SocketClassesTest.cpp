// The socket components read from a stored description and freed by their owner.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/Streaming.h"
#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/FormsTestUtil.h"

namespace {

// A component with published fields and handlers, so that a text description can fill the fields
// and bind the events by name.
class TSocketHolder : public TComponent {
 public:
  explicit TSocketHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TTCPClient* TCPClient1 = nullptr;
  TTCPServer* TCPServer1 = nullptr;
  std::vector<std::string> Log;

  void ClientConnect(TObject*, TSocket) { Log.push_back("connect"); }
  // Logs the text the client received, which is the server's echo.
  void ClientData(TObject*, TSocket) { Log.push_back("data " + TCPClient1->ReceiveText()); }
  void ClientClose(TObject*, TSocket) { Log.push_back("client close"); }
  void AnyError(TObject*, int, const AnsiString&) { Log.push_back("error"); }
  void ServerAccept(TObject*, TSocket) { Log.push_back("accept"); }
  // Echoes the received text back with an "echo " prefix; it logs nothing, so the client's data
  // entry is the only trace.
  void ServerData(TObject*, TSocket S) { TCPServer1->SendText(S, "echo " + TCPServer1->ReceiveText(S)); }
  void ServerClose(TObject*, TSocket) { Log.push_back("server close"); }

 protected:
  void DeclarePublished(TPublishedTable& P) override {
    // The names here are those the description uses for its objects and its On… handlers.
    P.Field("TCPClient1", TCPClient1).Field("TCPServer1", TCPServer1);
    P.Method("ClientConnect", &TSocketHolder::ClientConnect)
        .Method("ClientData", &TSocketHolder::ClientData)
        .Method("ClientClose", &TSocketHolder::ClientClose)
        .Method("AnyError", &TSocketHolder::AnyError)
        .Method("ServerAccept", &TSocketHolder::ServerAccept)
        .Method("ServerData", &TSocketHolder::ServerData)
        .Method("ServerClose", &TSocketHolder::ServerClose);
  }
};

TEST(ServerSocketClasses, ReadWithPortHostAndHandlersAndFreedByTheOwner) {
  RegisterSocketClasses();
  auto* holder = new TSocketHolder(nullptr);
  // The client's Port 'x' only proves that the text is kept as written; it is replaced by the
  // server's real port before connecting.
  ReadComponentText(holder, R"(object Holder: TSocketHolder
  object TCPServer1: TTCPServer
    Port = '0'
    OnAccept = ServerAccept
    OnData = ServerData
    OnClose = ServerClose
    OnError = AnyError
  end
  object TCPClient1: TTCPClient
    Host = '127.0.0.1'
    Port = 'x'
    OnConnect = ClientConnect
    OnData = ClientData
    OnClose = ClientClose
    OnError = AnyError
  end
end
)", "");
  ASSERT_NE(holder->TCPServer1, nullptr);
  ASSERT_NE(holder->TCPClient1, nullptr);
  EXPECT_EQ(holder->TCPServer1->Owner(), holder);
  EXPECT_EQ(holder->TCPServer1->Port(), "0");
  EXPECT_EQ(holder->TCPClient1->Host(), "127.0.0.1");
  EXPECT_EQ(holder->TCPClient1->Port(), "x");

  holder->TCPServer1->StartListening();
  ASSERT_EQ(holder->TCPServer1->SocketState(), ssListening);
  const AnsiString port = holder->TCPServer1->LocalPort(holder->TCPServer1->SocketHandle());
  holder->TCPClient1->SetPort(port);
  holder->TCPClient1->Connect();
  // Waits for two entries: the server's accept and the client's connect.
  ASSERT_TRUE(korinta::test::SpinUntil([&] { return holder->Log.size() >= 2; }));
  holder->TCPClient1->SendText("hi");
  ASSERT_TRUE(korinta::test::SpinUntil([&] { return holder->Log.size() >= 3; }));
  std::vector<std::string> log = holder->Log;
  // Accept and connect can arrive in either order, so only those first two are sorted; the echo
  // always comes third.
  std::sort(log.begin(), log.begin() + 2);  // accept and connect come in either order
  EXPECT_EQ(log, (std::vector<std::string>{"accept", "connect", "data echo hi"}));

  // The owner frees both: nothing listens on the port any more.
  holder->Free();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(StrToInt(port)));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // With nothing listening on the port any more, a fresh connect to it fails.
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ::close(fd);
}

}  // namespace
