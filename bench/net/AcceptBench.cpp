// Many connects at once to an echoing server on loopback: N plain non-blocking clients start
// their connects together, each sends one byte as soon as its connect stands, and the iteration
// ends when every client has its byte back (or after 10 s). The time is the wall time until
// then; "accepted" and "answered" count the connections that got that far.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <vector>

#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

struct Peer {
  int Fd = -1;
  bool Sent = false;
  bool Answered = false;
};

void BM_ConnectBurst(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TTCPServer server;
  server.SetPort("0");
  server.OnData = [&](TObject*, TSocket S) { server.SendText(S, server.ReceiveText(S)); };
  server.StartListening();
  if (server.SocketState() != ssListening) {
    state.SkipWithError("the server does not listen");
    return;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(StrToInt(server.LocalPort(server.SocketHandle()))));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  double accepted = 0, answered = 0, runs = 0;
  for (auto _ : state) {
    std::vector<Peer> peers(static_cast<size_t>(count));
    const auto start = std::chrono::steady_clock::now();
    for (Peer& p : peers) {
      p.Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(p.Fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    int done = 0;
    std::vector<pollfd> waits;
    while (done < count && std::chrono::steady_clock::now() - start < kDeadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      waits.clear();
      for (const Peer& p : peers)
        if (!p.Answered) waits.push_back({p.Fd, static_cast<short>(p.Sent ? POLLIN : POLLOUT), 0});
      ::poll(waits.data(), waits.size(), 1);
      for (Peer& p : peers) {
        if (p.Answered) continue;
        if (!p.Sent) {
          int error = 0;
          socklen_t len = sizeof error;
          pollfd w{p.Fd, POLLOUT, 0};
          if (::poll(&w, 1, 0) == 1 && ::getsockopt(p.Fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
            p.Sent = ::send(p.Fd, "x", 1, MSG_NOSIGNAL) == 1;
          continue;
        }
        char c;
        if (::recv(p.Fd, &c, 1, 0) == 1) {
          p.Answered = true;
          ++done;
        }
      }
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    accepted += server.Clients().Count();
    answered += done;
    runs += 1;

    for (Peer& p : peers) ::close(p.Fd);
    const auto closing = std::chrono::steady_clock::now();
    while (server.Clients().Count() > 0 && std::chrono::steady_clock::now() - closing < kDeadline)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  state.counters["accepted"] = accepted / runs;
  state.counters["answered"] = answered / runs;
}
BENCHMARK(BM_ConnectBurst)->Arg(20)->Arg(50)->Arg(500)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
