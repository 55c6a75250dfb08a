#pragma once
// Socket clients of a relay on loopback, and the latency of requests through it: one client
// sends, and a request counts as done when every client has received its share of bytes.
// Everything runs on the event loop's thread.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/net/WSocket.h"

namespace relay_bench {

inline bool SpinUntil(const std::function<bool()>& Done) {
  QDeadlineTimer deadline(30000);
  QTimer wake;
  wake.start(100);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

class TRelayClients {
 public:
  // Connects Count clients to 127.0.0.1:Port; true once all stand and ServerSees() agrees.
  bool Connect(const AnsiString& Port, int Count, const std::function<bool()>& ServerSees) {
    FReceived.assign(static_cast<size_t>(Count), 0);
    for (int i = 0; i < Count; ++i) {
      FClients.push_back(std::make_unique<TTCPClient>(nullptr));
      TTCPClient* c = FClients.back().get();
      c->SetHost("127.0.0.1");
      c->SetPort(Port);
      c->OnConnect = [this](TObject*, TSocket) { ++FConnected; };
      c->OnData = [this, c, i](TObject*, TSocket) { FReceived[static_cast<size_t>(i)] += c->ReceiveText().size(); };
      c->OnError = [this](TObject*, int, const AnsiString&) { FFailed = true; };
      c->Connect();
      QCoreApplication::processEvents();
    }
    return SpinUntil([&] { return FFailed || (FConnected == Count && ServerSees()); }) && !FFailed;
  }

  // Sends Message Messages times from the first client, each time waiting until every client has
  // PerRound more bytes; the latencies go to the state's counters. False when the relay failed.
  bool Measure(benchmark::State& State, const AnsiString& Message, size_t PerRound, int Messages) {
    size_t target = 0;
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(Messages) * 8);
    for (auto _ : State) {
      for (int m = 0; m < Messages; ++m) {
        target += PerRound;
        const auto start = std::chrono::steady_clock::now();
        FClients[0]->SendText(Message);
        const bool done = SpinUntil([&] {
          return FFailed || std::all_of(FReceived.begin(), FReceived.end(), [&](size_t r) { return r >= target; });
        });
        const auto end = std::chrono::steady_clock::now();
        if (!done || FFailed) {
          State.SkipWithError("relay failed");
          return false;
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      }
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))]; };
    State.counters["msgs/s"] = benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
    State.counters["p50_us"] = at(0.50);
    State.counters["p99_us"] = at(0.99);
    State.SetItemsProcessed(static_cast<int64_t>(latencies.size()));
    return true;
  }

 private:
  std::vector<std::unique_ptr<TTCPClient>> FClients;
  std::vector<size_t> FReceived;
  int FConnected = 0;
  bool FFailed = false;
};

}  // namespace relay_bench
