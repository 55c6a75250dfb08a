// Fan-out through a relaying server on loopback: one client sends, the server passes every
// message on to all clients ("1," + message, then "2," + the sender's address), all in one
// process on the event loop's thread. Latency runs from the send to the moment the last client
// has received both messages.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/net/WSocket.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kClients = 20;
constexpr int kMessages = 1000;

bool SpinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(30000);
  QTimer wake;
  wake.start(100);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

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

  std::vector<std::unique_ptr<TTCPClient>> clients;
  std::vector<size_t> received(kClients, 0);
  int connected = 0;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TTCPClient>());
    TTCPClient* c = clients.back().get();
    c->SetHost("127.0.0.1");
    c->SetPort(server.LocalPort(server.SocketHandle()));
    c->OnConnect = [&](TObject*, TSocket) { ++connected; };
    c->OnData = [&received, c, i](TObject*, TSocket) { received[static_cast<size_t>(i)] += c->ReceiveText().size(); };
    c->OnError = [&](TObject*, int, const AnsiString&) { failed = true; };
    c->Connect();
    QCoreApplication::processEvents();
  }
  if (!SpinUntil([&] { return failed || (connected == kClients && server.Clients().Count() == kClients); }) || failed) {
    state.SkipWithError("clients did not connect");
    return;
  }

  const AnsiString message = Utf8ToSjis("1,,2001,2001,04,11,,,[山田年休]");
  const size_t perRound = ("1," + message).size() + ("2," + server.PeerAddress(server.Clients()[0])).size();
  size_t target = 0;
  std::vector<double> latencies;
  latencies.reserve(static_cast<size_t>(kMessages) * 8);
  for (auto _ : state) {
    for (int m = 0; m < kMessages; ++m) {
      target += perRound;
      const auto start = std::chrono::steady_clock::now();
      clients[0]->SendText(message);
      const bool done = SpinUntil([&] {
        return failed || std::all_of(received.begin(), received.end(), [&](size_t r) { return r >= target; });
      });
      const auto end = std::chrono::steady_clock::now();
      if (!done || failed) {
        state.SkipWithError("relay failed");
        return;
      }
      latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }

  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
  state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.SetItemsProcessed(static_cast<int64_t>(latencies.size()));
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
