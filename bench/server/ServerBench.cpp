// Relay latency through the real server window: the window listens on a free port, 20 socket
// clients are connected to it, one of them sends. Latency runs from that send to the moment the
// last client has received both the relayed request and the sender's address. Everything runs
// in one process on the event loop's thread, as the program does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/net/WSocket.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "server/Unit1.h"

namespace {

constexpr int kClients = 20;
constexpr int kMessages = 1000;

bool SpinUntil(const std::function<bool()>& Done) {
  QDeadlineTimer deadline(30000);
  QTimer wake;
  wake.start(100);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void BM_ServerRelay(benchmark::State& state) {
  QTemporaryDir dir;
  const AnsiString folder = FromSystemPath(dir.path().toStdString()) + "/";
  SaveFileBytes(folder + "Korinta.ini", "[NetWork]\r\nServer=127.0.0.1\r\n");
  SetProgramFileNameForTesting(folder + "Korinhub");

  auto* form = new korinhub::TForm1(nullptr);
  form->AfterConstruction();
  form->HiddenOnce = true;
  form->Edit1->SetText("0");
  form->Show();
  TTCPServer* server = form->TCPServer1;
  if (server->SocketState() != ssListening) {
    state.SkipWithError("the window does not listen");
    form->Free();
    return;
  }

  bool failed = false;
  std::vector<std::unique_ptr<TTCPClient>> clients;
  std::vector<size_t> received(kClients, 0);
  int connected = 0;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TTCPClient>(nullptr));
    TTCPClient* c = clients.back().get();
    c->SetHost("127.0.0.1");
    c->SetPort(server->LocalPort(server->SocketHandle()));
    c->OnConnect = [&](TObject*, TSocket) { ++connected; };
    c->OnData = [&received, c, i](TObject*, TSocket) { received[static_cast<size_t>(i)] += c->ReceiveText().size(); };
    c->OnError = [&](TObject*, int, const AnsiString&) { failed = true; };
    c->Connect();
    QCoreApplication::processEvents();
  }
  if (!SpinUntil([&] { return failed || (connected == kClients && form->ListBox1->Items()->Count() == kClients); }) ||
      failed) {
    state.SkipWithError("clients did not connect");
    clients.clear();
    form->Free();
    return;
  }

  const AnsiString message = Utf8ToSjis("1,,2001,2001,04,11,,,[山田年休]");
  const size_t perRound = ("1," + message).size() + ("2," + server->PeerAddress(server->Clients()[0])).size();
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
        clients.clear();
        form->Free();
        return;
      }
      latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  clients.clear();
  form->Free();
  SetProgramFileNameForTesting(AnsiString());

  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
  state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.SetItemsProcessed(static_cast<int64_t>(latencies.size()));
  state.SetLabel("1000 requests per iteration, 20 clients, one sender");
}
BENCHMARK(BM_ServerRelay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  TApplication application;
  // No box may wait for an answer here: those that come are noted and taken with their first button.
  SetMessageBoxHook([](const TMessageBoxRequest& Box) {
    std::fprintf(stderr, "[message box] %s\n", SjisToUtf8(Box.Text).c_str());
    return Box.Buttons.empty() || Box.Buttons[0] == mbOK ? mrOk : mrCancel;
  });
  korinhub::RegisterServerClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
