// Relay latency through the real server window: the window listens on a free port, 20 socket
// clients are connected to it, one of them sends. Latency runs from that send to the moment the
// last client has received both the relayed request and the sender's address. Everything runs
// in one process on the event loop's thread, as the program does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "bench/server/ServerWindowRun.h"
#include "bench/support/RelayClients.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/net/WSocket.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "server/Unit1.h"

namespace {

constexpr int kClients = 20;
constexpr int kMessages = 1000;

void BM_ServerRelay(benchmark::State& state) {
  bool ok;
  {
    server_bench::TServerWindowRun window;
    korinhub::TForm1* form = window.Form();
    TTCPServer* server = window.Server();
    if (!window.Listening()) {
      state.SkipWithError("the window does not listen");
      return;
    }
    relay_bench::TRelayClients clients;
    ok = clients.Connect(server->LocalPort(server->SocketHandle()), kClients,
                         [&] { return form->ListBox1->Items()->Count() == kClients; });
    if (!ok) {
      state.SkipWithError("clients did not connect");
    } else {
      const AnsiString message = Utf8ToSjis("1,,2001,2001,04,11,,,[山田年休]");
      const size_t perRound = ("1," + message).size() + ("2," + server->PeerAddress(server->Clients()[0])).size();
      ok = clients.Measure(state, message, perRound, kMessages);
    }
  }
  if (!ok) return;
  state.SetLabel("1000 requests per iteration, 20 clients, one sender");
}
BENCHMARK(BM_ServerRelay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
