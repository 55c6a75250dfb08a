// Several clients on their own threads sending one request at a time through the server window,
// framing what they receive as the client does: each request reaches every client exactly once,
// whole, in its sender's order, followed by its sender's address. A relay with a planted fault
// shows that the check sees each kind of fault.
#include "bench/support/LoadClients.h"
#include "tests/server/ServerTestSupport.h"

using namespace servertest;

namespace {

constexpr int kTimeoutMs = 60000;

class ServerWindowLoad : public ServerWindow {
 protected:
  void SetUp() override {
    ServerWindow::SetUp();
    WriteIni();
    StartKeptVisible();
    ASSERT_TRUE(Listening());
  }
};

// Connects Run's clients to Port one by one, each once Accepted() counts it, runs them to the end.
load_bench::TLoadResult RunToEnd(load_bench::TLoadRun& Run, int Clients, int Port,
                                 const std::function<int()>& Accepted) {
  for (int i = 0; i < Clients; ++i) {
    if (!Run.ConnectNext(Port)) break;
    EXPECT_TRUE(SpinUntil([&] { return Accepted() == i + 1; }));
  }
  if (Run.Connected() == Clients && Accepted() == Clients) {
    Run.Start();
    EXPECT_TRUE(SpinUntil([&] { return Run.Finished(); }, kTimeoutMs + 5000));
  }
  return Run.Result();
}

TEST_F(ServerWindowLoad, EveryClientGetsEveryRequestOnceInItsSendersOrder) {
  constexpr int kClients = 5, kRequests = 100;
  load_bench::TLoadRun run(kClients, kRequests, kTimeoutMs);
  const load_bench::TLoadResult r = RunToEnd(run, kClients, Port(), [&] { return static_cast<int>(Lines().size()); });
  EXPECT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.FanOutUs.size(), static_cast<size_t>(kClients * kRequests));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}));
  EXPECT_TRUE(FBoxes.Boxes.empty());
}

// A relay that passes every request on as the window does, except once: the first request that
// another client than the second sends reaches the second client with the planted fault.
enum class TFault { Lost, Doubled, Held, Damaged, WrongOrigin };

TEST(LoadCheck, SeesEveryKindOfFault) {
  const struct {
    TFault Fault;
    const char* Seen;
  } cases[] = {
      {TFault::Lost, "came early"},         {TFault::Doubled, "came again or late"},
      {TFault::Held, "came early"},         {TFault::Damaged, "a damaged or foreign message"},
      {TFault::WrongOrigin, "followed by 2,127.0.0.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Fault));
    TTCPServer server(nullptr);
    server.SetPort("0");
    bool planted = false;
    TSocket heldFrom = 0;
    AnsiString held;
    server.OnData = [&](TObject*, TSocket S) {
      const AnsiString request = server.ReceiveText(S);
      const AnsiString pair = "1," + request + "2," + server.PeerAddress(S);
      const TClientList& clients = server.Clients();
      for (int i = 0; i < clients.Count(); ++i) {
        AnsiString out = pair;
        if (i == 1 && !held.empty() && S == heldFrom) {
          out += held;  // the held pair after the sender's next one
          held.clear();
        } else if (i == 1 && !planted && S != clients[1]) {
          planted = true;
          switch (c.Fault) {
            case TFault::Lost: out.clear(); break;
            case TFault::Doubled: out += pair; break;
            case TFault::Held: held = pair, heldFrom = S, out.clear(); break;
            case TFault::Damaged: out[out.find('[') + 1] = 'x'; break;
            case TFault::WrongOrigin: out = "1," + request + "2,127.0.0.99"; break;
          }
        }
        if (!out.empty()) server.SendText(clients[i], out);
      }
    };
    server.OnError = [](TObject*, int, const AnsiString& Msg) { ADD_FAILURE() << Msg; };
    server.StartListening();
    ASSERT_EQ(server.SocketState(), ssListening);

    load_bench::TLoadRun run(3, 20, kTimeoutMs);
    const load_bench::TLoadResult r =
        RunToEnd(run, 3, StrToInt(server.LocalPort(server.SocketHandle())), [&] { return server.Clients().Count(); });
    EXPECT_TRUE(planted);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(c.Seen), std::string::npos) << r.Error;
  }
}

}  // namespace
