#pragma once
// Load on a relay over loopback: every client runs on its own thread from its own address
// (127.0.0.10 on), sends numbered add requests one at a time (the next once the previous one has
// come back to it with its sender's address) and cuts all it receives into messages with the
// client's framer. Every receiver checks that each request comes exactly once, whole, in the
// order of its sender, each followed by the sender's address.
//
// The caller connects the clients one by one (the relay must have taken each before the next
// connects, so that the order of connection is that of the clients), starts them and keeps its
// relay running until Finished(); the result holds the latencies and the first fault seen.
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/ScheduleProtocol.h"
#include "platform/rtl/Sjis.h"

namespace load_bench {

using TClock = std::chrono::steady_clock;

// Client I's own address.
inline std::string ClientAddress(int I) { return "127.0.0." + std::to_string(10 + I); }

// The entry client Sender adds as its request Seq: both numbers in the bracketed text.
inline AnsiString LoadEntry(int Sender, int Seq) {
  static const AnsiString text = Utf8ToSjis("山田年休");
  return "2001,2001,04,11,,,[" + text + "c" + std::to_string(Sender) + "s" + std::to_string(Seq) + "]";
}

struct TLoadResult {
  bool Ok = false;
  std::string Error;  // the first fault seen
  double Seconds = 0;  // first send to the last receipt
  std::vector<double> FanOutUs;  // per request: send to the last client's receipt of both messages
  std::vector<double> OwnUs;     // per request: send to the sender's own receipt of both messages
};

// The value at quantile Q of sorted values.
inline double Quantile(const std::vector<double>& Sorted, double Q) {
  if (Sorted.empty()) return 0;
  return Sorted[std::min(Sorted.size() - 1, static_cast<std::size_t>(Q * static_cast<double>(Sorted.size())))];
}

class TLoadRun {
 public:
  TLoadRun(int Clients, int Requests, int TimeoutMs)
      : FClients(Clients), FRequests(Requests), FTimeout(std::chrono::milliseconds(TimeoutMs)),
        FSent(static_cast<std::size_t>(Clients * Requests)),
        FOwn(static_cast<std::size_t>(Clients * Requests)),
        FLastReceipt(new std::atomic<std::int64_t>[static_cast<std::size_t>(Clients * Requests)]) {
    for (int i = 0; i < Clients * Requests; ++i) FLastReceipt[static_cast<std::size_t>(i)] = 0;
  }
  ~TLoadRun() {
    Stop();
    for (int fd : FFds) ::close(fd);
  }
  TLoadRun(const TLoadRun&) = delete;
  TLoadRun& operator=(const TLoadRun&) = delete;

  // Connects the next client to 127.0.0.1:Port; false when that fails.
  bool ConnectNext(int Port) {
    const int i = static_cast<int>(FFds.size());
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail("no socket");
    FFds.push_back(fd);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, ClientAddress(i).c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(Port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
      return Fail("client " + std::to_string(i) + " did not connect");
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
  }
  int Connected() const { return static_cast<int>(FFds.size()); }

  // Starts every connected client.
  void Start() {
    FStarted = true;
    FDeadline = TClock::now() + FTimeout;
    for (int i = 0; i < Connected(); ++i) FThreads.emplace_back([this, i] { RunClient(i); });
  }
  // Every client is done: it received all requests, or a fault or the time ended it.
  bool Finished() const { return FDone.load() == Connected(); }

  // Waits for the clients and gathers what they measured.
  TLoadResult Result() {
    Stop();
    TLoadResult r;
    r.Error = FError;
    r.Ok = FStarted && FError.empty() && Connected() == FClients;
    if (!r.Ok) return r;
    std::int64_t first = INT64_MAX, last = 0;
    for (std::size_t k = 0; k < FSent.size(); ++k) {
      const std::int64_t sent = FSent[k], received = FLastReceipt[k].load();
      first = std::min(first, sent);
      last = std::max(last, received);
      r.FanOutUs.push_back(static_cast<double>(received - sent) / 1000.0);
      r.OwnUs.push_back(static_cast<double>(FOwn[k] - sent) / 1000.0);
    }
    r.Seconds = static_cast<double>(last - first) / 1e9;
    std::sort(r.FanOutUs.begin(), r.FanOutUs.end());
    std::sort(r.OwnUs.begin(), r.OwnUs.end());
    return r;
  }

 private:
  static std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch()).count();
  }

  bool Fail(const std::string& Text) {
    std::lock_guard<std::mutex> lock(FErrorLock);
    if (FError.empty()) FError = Text;
    FAbort = true;
    return false;
  }

  void Stop() {
    for (std::thread& t : FThreads) t.join();
    FThreads.clear();
  }

  // The sender and number of a relayed request, when it is one of this run's, whole.
  bool ParseRelayed(const AnsiString& Message, int& Sender, int& Seq) const {
    const std::size_t c = Message.rfind('c');
    const std::size_t s = Message.rfind('s');
    if (c == AnsiString::npos || s == AnsiString::npos || s < c) return false;
    const char* end = Message.data() + Message.size();
    auto a = std::from_chars(Message.data() + c + 1, Message.data() + s, Sender);
    auto b = std::from_chars(Message.data() + s + 1, end, Seq);
    if (a.ec != std::errc() || b.ec != std::errc() || Sender < 0 || Sender >= FClients || Seq < 0 ||
        Seq >= FRequests)
      return false;
    return Message == "1," + korinta::AddEntryRequest(LoadEntry(Sender, Seq));
  }

  bool SendAll(int Fd, const AnsiString& Text) {
    std::size_t done = 0;
    while (done < Text.size()) {
      const ssize_t n = ::send(Fd, Text.data() + done, Text.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{Fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        if (FAbort || TClock::now() > FDeadline) return false;
      } else if (n < 0 && errno != EINTR) {
        return false;
      }
    }
    return true;
  }

  void RunClient(int Self) {
    RunClientLoop(Self);
    ++FDone;
  }

  void RunClientLoop(int Self) {
    const int fd = FFds[static_cast<std::size_t>(Self)];
    const std::string who = "client " + std::to_string(Self) + ": ";
    const std::size_t total = static_cast<std::size_t>(FClients) * static_cast<std::size_t>(FRequests);
    korinta::TScheduleFramer framer;
    std::vector<int> expected(static_cast<std::size_t>(FClients), 0);  // next number of each sender
    std::size_t pairs = 0;    // requests received with their sender's address
    int next = 0;             // own next request
    bool waiting = false;     // own request on the way
    int origin = -1, originSeq = 0;  // the relayed request whose address comes next
    bool flushed = false;     // the held tail was flushed and nothing came since
    char buf[korinta::kMaxRequestBytes];

    auto take = [&]() -> bool {
      AnsiString m;
      while (framer.Next(m)) {
        if (origin < 0) {
          int sender = 0, seq = 0;
          if (!ParseRelayed(m, sender, seq)) return Fail(who + "a damaged or foreign message: " + m);
          int& want = expected[static_cast<std::size_t>(sender)];
          if (seq != want)
            return Fail(who + "request " + std::to_string(seq) + " of client " + std::to_string(sender) +
                        (seq < want ? " came again or late" : " came early") + ", expected " + std::to_string(want));
          ++want;
          origin = sender;
          originSeq = seq;
          continue;
        }
        if (m != "2," + ClientAddress(origin))
          return Fail(who + "request " + std::to_string(originSeq) + " of client " + std::to_string(origin) +
                      " followed by " + m);
        const std::int64_t now = Now();
        const std::size_t k = static_cast<std::size_t>(origin * FRequests + originSeq);
        std::atomic<std::int64_t>& last = FLastReceipt[k];
        for (std::int64_t seen = last.load(); seen < now && !last.compare_exchange_weak(seen, now);) {
        }
        if (origin == Self) {
          if (!waiting || originSeq != next - 1) return Fail(who + "its own request came back unasked");
          FOwn[k] = now;
          waiting = false;
        }
        origin = -1;
        ++pairs;
      }
      return true;
    };

    while (!FAbort) {
      if (!waiting && next < FRequests) {
        const AnsiString request = korinta::AddEntryRequest(LoadEntry(Self, next));
        FSent[static_cast<std::size_t>(Self * FRequests + next)] = Now();
        if (!SendAll(fd, request)) {
          Fail(who + "send failed");
          return;
        }
        ++next;
        waiting = true;
      }
      if (pairs == total && next == FRequests && !waiting) {
        if (framer.HasPending()) Fail(who + "bytes after the last request");
        return;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(FDeadline - TClock::now()).count();
      if (left <= 0) {
        Fail(who + "timed out with " + std::to_string(pairs) + " of " + std::to_string(total) + " requests");
        return;
      }
      // A held tail is flushed once nothing more is there to read.
      const bool flush = framer.HasPending() && !flushed;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, flush ? 0 : static_cast<int>(std::min<long long>(left, 100)));
      if (ready < 0 && errno != EINTR) {
        Fail(who + "poll failed");
        return;
      }
      if (ready == 0) {
        if (flush) {
          framer.Flush();
          flushed = true;
          if (!take()) return;
        }
        continue;
      }
      if (ready < 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n == 0) {
        Fail(who + "the relay closed the connection");
        return;
      }
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        Fail(who + "receive failed");
        return;
      }
      framer.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      flushed = false;
      if (!take()) return;
    }
  }

  const int FClients;
  const int FRequests;
  const std::chrono::milliseconds FTimeout;
  TClock::time_point FDeadline{};
  bool FStarted = false;
  std::vector<int> FFds;
  std::vector<std::thread> FThreads;
  std::vector<std::int64_t> FSent;  // per request, written by its sender
  std::vector<std::int64_t> FOwn;   // per request, written by its sender
  std::unique_ptr<std::atomic<std::int64_t>[]> FLastReceipt;  // per request, the latest receipt
  std::atomic<int> FDone{0};
  std::atomic<bool> FAbort{false};
  std::mutex FErrorLock;
  std::string FError;
};

}  // namespace load_bench
