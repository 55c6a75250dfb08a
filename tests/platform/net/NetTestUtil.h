#pragma once
// Helpers for the socket tests: spinning the event loop and plain POSIX peers on 127.0.0.1.
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/rtl/AnsiString.h"

namespace nettest {

// Runs the event loop until Done holds; false when it did not within the time limit.
inline bool SpinUntil(const std::function<bool()>& Done, int TimeoutMs = 30000) {
  QDeadlineTimer deadline(TimeoutMs);
  QTimer wake;  // makes every wait end soon, so the condition is looked at again
  wake.start(10);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Handles every event that is ready now.
inline void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

inline sockaddr_in Loopback(int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

inline int PortOf(int fd, bool peer = false) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if ((peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len)
            : ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len)) != 0)
    return -1;
  return ntohs(sa.sin_port);
}

// A port on which nothing listens (bound once by the system's choice, then released).
inline int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int port = PortOf(fd);
  ::close(fd);
  return port;
}

// An owned descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : FFd(fd) {}
  Fd(Fd&& o) noexcept : FFd(o.FFd) { o.FFd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Close();
      FFd = o.FFd;
      o.FFd = -1;
    }
    return *this;
  }
  ~Fd() { Close(); }
  int get() const { return FFd; }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }
  // Closes with a reset instead of the orderly close.
  void Reset() {
    linger l{1, 0};
    ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
  }

 private:
  int FFd;
};

inline void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A plain client connected to 127.0.0.1:port (the system completes the handshake on its own).
// A receive buffer size other than 0 is set before the connect, so that the window the peer
// offers stays small.
inline Fd RawConnect(int port, int receiveBuffer = 0) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (receiveBuffer > 0) ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in sa = Loopback(port);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return Fd();
  SetNonBlocking(fd.get());
  return fd;
}

// A plain listener on 127.0.0.1 at a port the system picks.
class RawListener {
 public:
  explicit RawListener(int Backlog = 16) : FFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in sa = Loopback(0);
    ::bind(FFd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(FFd.get(), Backlog);
    SetNonBlocking(FFd.get());
  }
  int Port() const { return PortOf(FFd.get()); }
  int Handle() const { return FFd.get(); }
  // Takes the next connection, running the event loop while none is there.
  Fd Accept() {
    int got = -1;
    SpinUntil([&] {
      got = ::accept(FFd.get(), nullptr, nullptr);
      return got >= 0;
    });
    if (got >= 0) SetNonBlocking(got);
    return Fd(got);
  }

 private:
  Fd FFd;
};

// A listener that never answers a new connection attempt: its queue is full (one connection
// waits in it, never accepted), so the system drops every further handshake unanswered, as a
// machine that is off or behind a firewall does.
class SilentListener {
 public:
  SilentListener() : FListener(0), FFiller(RawConnect(FListener.Port())) {}
  int Port() const { return FListener.Port(); }

 private:
  RawListener FListener;
  Fd FFiller;
};

// Reads from a plain peer, running the event loop, until Count bytes came or the peer closed.
// Eof tells how it ended: 1 orderly close, -errno a failure, 0 neither.
inline std::string RawRead(int fd, size_t count, int* eof = nullptr) {
  std::string got;
  int end = 0;
  SpinUntil([&] {
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) {
        got.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) end = 1;
      else if (errno != EAGAIN && errno != EWOULDBLOCK) end = -errno;
      break;
    }
    return got.size() >= count || end != 0;
  });
  if (eof) *eof = end;
  return got;
}

// How a plain peer's connection ends: 1 orderly close, -errno a failure (after any bytes).
inline int RawEnd(int fd) {
  int end = 0;
  RawRead(fd, static_cast<size_t>(-1), &end);
  return end;
}

// Under the sanitizers a process must not run out of descriptors: their runtime makes a pipe to
// look at the type of an object the first time it meets that type, and reports an object it
// cannot look at as one of no valid type.
#ifdef KORINTA_SANITIZE
inline constexpr bool kDescriptorsMayRunOut = false;
#else
inline constexpr bool kDescriptorsMayRunOut = true;
#endif

// While it lives, the process cannot open any new descriptor (the soft limit is lowered to the
// lowest free number); the limit is restored at the end of its scope or by Restore.
class NoNewDescriptors {
 public:
  NoNewDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &FSaved);
    const int lowest = ::socket(AF_INET, SOCK_STREAM, 0);
    ::close(lowest);
    rlimit low = FSaved;
    low.rlim_cur = static_cast<rlim_t>(lowest);
    FLowered = lowest >= 0 && ::setrlimit(RLIMIT_NOFILE, &low) == 0;
  }
  ~NoNewDescriptors() { Restore(); }
  NoNewDescriptors(const NoNewDescriptors&) = delete;
  NoNewDescriptors& operator=(const NoNewDescriptors&) = delete;

  bool Lowered() const { return FLowered; }
  void Restore() {
    if (FLowered) ::setrlimit(RLIMIT_NOFILE, &FSaved);
    FLowered = false;
  }

 private:
  rlimit FSaved{};
  bool FLowered = false;
};

inline bool RawSend(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

}  // namespace nettest
