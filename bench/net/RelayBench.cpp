// Fan-out through a relaying server on loopback: one client sends, the server passes every
// message on to all clients ("1," + message, then "2," + the sender's address), all in one
// process on the event loop's thread. Latency runs from the send to the moment the last client
// has received both messages.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/support/RelayClients.h"
#include "platform/net/WSocket.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kClients = 20;
constexpr int kMessages = 1000;

void BM_RelayFanOut(benchmark::State& state) {
  TTCPServer server;
  server.SetPort("0");
  server.OnData = [&](TObject*, TSocket S) {
    const AnsiString request = server.ReceiveText(S);
    const TClientList& clients = server.Clients();
    int count = clients.Count();
    for (int i = 0; i < count; ++i) server.SendText(clients[i], "1," + request);
    count = clients.Count();
    for (int i = 0; i < count; ++i) server.SendText(clients[i], "2," + server.PeerAddress(S));
  };
  bool failed = false;
  server.OnError = [&](TObject*, int, const AnsiString&) { failed = true; };
  server.StartListening();

  relay_bench::TRelayClients clients;
  if (!clients.Connect(server.LocalPort(server.SocketHandle()), kClients,
                       [&] { return failed || server.Clients().Count() == kClients; }) ||
      failed) {
    state.SkipWithError("clients did not connect");
    return;
  }
  const AnsiString message = Utf8ToSjis("1,,2001,2001,04,11,,,[山田年休]");
  const size_t perRound = ("1," + message).size() + ("2," + server.PeerAddress(server.Clients()[0])).size();
  if (!clients.Measure(state, message, perRound, kMessages)) return;
  state.SetLabel("1000 messages per iteration, 20 clients");
}
BENCHMARK(BM_RelayFanOut)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
