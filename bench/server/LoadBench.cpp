// Load through the real server window and, in the same run, through a minimal poll(2) relay as
// the floor: 50 clients on their own threads, each sending 1,000 add requests one at a time and
// framing all it receives with the client's framer (bench/support/LoadClients.h). The window runs
// on this thread's event loop, as in the program.
//
// p50_us, p99_us: send to the moment the last client has received both the relayed request and
// its sender's address. own_p50_us, own_p99_us: send to the sender's own receipt of both.
// req_per_s: requests over the time from the first send to the last receipt. A request lost,
// doubled, out of its sender's order or damaged at any client fails the benchmark.
#include <benchmark/benchmark.h>

#include "bench/server/ServerWindowRun.h"
#include "bench/support/GuiBenchMain.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "bench/support/LoadClients.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/net/WSocket.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "server/Unit1.h"

namespace {

constexpr int kClients = 50;
constexpr int kRequests = 1000;
constexpr int kTimeoutMs = 180000;

double g_floorP50 = 0;   // the floor's p50 of this run

// The floor: one thread, poll(2) on the listener and the clients; one read of at most 1024
// bytes is one request, sent as "1," + request to every client in the order of connection,
// then "2," + the sender's address to every client.
class TPollRelay {
 public:
  TPollRelay() {
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(FListen, SOMAXCONN) == 0 &&
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&sa), &len) == 0 && ::pipe2(FWake, O_CLOEXEC) == 0) {
      FPort = ntohs(sa.sin_port);
      FThread = std::thread([this] { Run(); });
    }
  }
  ~TPollRelay() {
    if (FThread.joinable()) {
      (void)!::write(FWake[1], "x", 1);
      FThread.join();
      ::close(FWake[0]);
      ::close(FWake[1]);
    }
    ::close(FListen);
  }
  int Port() const { return FPort; }
  int Accepted() const { return FAccepted.load(); }

 private:
  static void SendAll(int Fd, const std::string& Text) {
    for (std::size_t done = 0; done < Text.size();) {
      const ssize_t n = ::send(Fd, Text.data() + done, Text.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  void Run() {
    std::vector<int> clients;
    std::vector<std::string> addresses;
    std::vector<pollfd> fds;
    char buf[1024];
    for (;;) {
      fds.assign({{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}});
      for (int c : clients) fds.push_back({c, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int c = ::accept4(FListen, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (c >= 0) {
          int one = 1;
          ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          char text[INET_ADDRSTRLEN] = "";
          ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
          clients.push_back(c);
          addresses.emplace_back(text);
          ++FAccepted;
        }
      }
      std::vector<bool> gone(clients.size(), false);
      for (std::size_t i = 0; i + 2 < fds.size(); ++i) {
        if (!fds[i + 2].revents) continue;
        const ssize_t n = ::recv(clients[i], buf, sizeof buf, 0);
        if (n <= 0) {
          gone[i] = true;
          continue;
        }
        const std::string request(buf, static_cast<std::size_t>(n));
        for (int c : clients) SendAll(c, "1," + request);
        for (int c : clients) SendAll(c, "2," + addresses[i]);
      }
      for (std::size_t i = clients.size(); i-- > 0;)
        if (gone[i]) {
          ::close(clients[i]);
          clients.erase(clients.begin() + static_cast<long>(i));
          addresses.erase(addresses.begin() + static_cast<long>(i));
        }
    }
    for (int c : clients) ::close(c);
  }

  int FListen = -1;
  int FWake[2] = {-1, -1};
  int FPort = 0;
  std::atomic<int> FAccepted{0};
  std::thread FThread;
};

// Runs the event loop until Done, waking now and then to look; false when the time ran out.
bool SpinEvents(const std::function<bool()>& Done, int TimeoutMs) {
  QDeadlineTimer deadline(TimeoutMs);
  QTimer wake;
  wake.start(5);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Connects the clients one by one, each once the relay has taken the one before, then runs them
// with Wait keeping the relay going until they are done.
bool RunLoad(benchmark::State& State, int Port, const std::function<int()>& Accepted,
             const std::function<bool(const std::function<bool()>&, int)>& Wait, double& P50) {
  const int boxes = GuiBenchBoxesShown();
  load_bench::TLoadResult result;
  for (auto _ : State) {
    load_bench::TLoadRun run(kClients, kRequests, kTimeoutMs);
    for (int i = 0; i < kClients; ++i)
      if (!run.ConnectNext(Port) || !Wait([&] { return Accepted() == i + 1; }, 10000)) break;
    if (run.Connected() == kClients && Accepted() == kClients) {
      run.Start();
      Wait([&] { return run.Finished(); }, kTimeoutMs + 10000);
    }
    result = run.Result();
  }
  if (!result.Ok) {
    State.SkipWithError(result.Error.empty() ? "clients did not connect" : result.Error.c_str());
    return false;
  }
  if (GuiBenchBoxesShown() != boxes) {
    State.SkipWithError("a message box came");
    return false;
  }
  P50 = load_bench::Quantile(result.FanOutUs, 0.50);
  State.counters["p50_us"] = P50;
  State.counters["p99_us"] = load_bench::Quantile(result.FanOutUs, 0.99);
  State.counters["own_p50_us"] = load_bench::Quantile(result.OwnUs, 0.50);
  State.counters["own_p99_us"] = load_bench::Quantile(result.OwnUs, 0.99);
  State.counters["req_per_s"] = static_cast<double>(result.FanOutUs.size()) / result.Seconds;
  State.SetItemsProcessed(static_cast<int64_t>(result.FanOutUs.size()));
  return true;
}

void BM_FloorLoad(benchmark::State& state) {
  TPollRelay relay;
  if (relay.Port() == 0) {
    state.SkipWithError("the floor relay does not listen");
    return;
  }
  // The relay has its own thread: this one only waits.
  auto wait = [](const std::function<bool()>& Done, int TimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  if (RunLoad(state, relay.Port(), [&] { return relay.Accepted(); }, wait, g_floorP50))
    state.SetLabel("50 clients x 1000 requests, poll(2) relay");
}
BENCHMARK(BM_FloorLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KorinhubLoad(benchmark::State& state) {
  server_bench::TServerWindowRun window;
  TTCPServer* server = window.Server();
  double p50 = 0;
  if (!window.Listening()) {
    state.SkipWithError("the window does not listen");
  } else if (RunLoad(state, StrToInt(server->LocalPort(server->SocketHandle())),
                     [&] { return window.Form()->ListBox1->Items()->Count(); }, SpinEvents, p50)) {
    if (g_floorP50 > 0) state.counters["p50_x_floor"] = p50 / g_floorP50;
    state.SetLabel("50 clients x 1000 requests, the server window");
  }
  // The clients have gone: their closes reach the window before it goes.
  SpinEvents([&] { return server->Clients().Count() == 0; }, 10000);
}
BENCHMARK(BM_KorinhubLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
