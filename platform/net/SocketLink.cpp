/*
 * Small system-call helpers for the socket components: they sort errno values, turn codes into
 * Shift-JIS text, format IPv4 addresses, queue sends, close in two ways and resolve host names.
 */
#include "platform/net/SocketLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QString>
#include <cstdio>

#include "platform/rtl/Sjis.h"

namespace wsocket_detail {

namespace {
// What a graceful close reads away at most before closing.
constexpr size_t kDrainLimit = 1 << 20;
}  // namespace

// Disabling and disconnecting stop any further activation, and deleteLater lets a notifier be
// released from inside its own handler.
void NotifierDeleter::operator()(QSocketNotifier* N) const {
  N->setEnabled(false);
  N->disconnect();
  N->deleteLater();
}

bool WouldBlock(int Error) { return Error == EAGAIN || Error == EWOULDBLOCK; }

bool PeerGone(int Error) { return Error == EPIPE || Error == ECONNRESET; }

// Negative codes are resolver codes and all others are errno values; the GNU strerror_r returns
// its own pointer, which may or may not be buf.
AnsiString ErrorText(int Code) {
  const char* text;
  char buf[256];
  if (Code < 0)
    text = ::gai_strerror(Code);
  else
    text = ::strerror_r(Code, buf, sizeof buf);
  return QStringToSjisLossy(QString::fromLocal8Bit(text));
}

AnsiString Dotted(const in_addr& Address) {
  char buf[INET_ADDRSTRLEN];
  return ::inet_ntop(AF_INET, &Address, buf, sizeof buf) ? AnsiString(buf) : AnsiString();
}

// Turns off Nagle batching so small writes go out at once; a failure is ignored.
void SetNoDelay(int Fd) {
  int one = 1;
  ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ListenBacklog() {
  // Read once and cached. The system limit is used only when it is larger than SOMAXCONN.
  static const int backlog = [] {
    int value = SOMAXCONN;
    if (std::FILE* f = std::fopen("/proc/sys/net/core/somaxconn", "r")) {
      int limit = 0;
      if (std::fscanf(f, "%d", &limit) == 1 && limit > value) value = limit;
      std::fclose(f);
    }
    return value;
  }();
  return backlog;
}

bool SendQueued(int Fd, const std::string& Out, size_t& Head) {
  while (Head < Out.size()) {
    // MSG_NOSIGNAL makes a vanished peer give EPIPE instead of raising SIGPIPE; EINTR simply
    // retries.
    const ssize_t n = ::send(Fd, Out.data() + Head, Out.size() - Head, MSG_NOSIGNAL);
    if (n >= 0) {
      Head += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      // False only when the socket would block, so the caller waits for writability; any other
      // error means there is nothing to wait for.
      return !WouldBlock(errno);
    }
  }
  return true;
}

void FinishClose(int Fd) {
  ::shutdown(Fd, SHUT_WR);
  char buf[4096];
  size_t drained = 0;
  ssize_t n;
  while (drained < kDrainLimit && (n = ::recv(Fd, buf, sizeof buf, 0)) > 0) drained += static_cast<size_t>(n);
  ::close(Fd);
}

void AbortClose(int Fd) {
  // Linger on with a zero timeout makes close send a reset.
  linger l{1, 0};
  ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(Fd);
}

bool ResolveHost(const AnsiString& Host, in_addr& Address, int& Error) {
  if (::inet_pton(AF_INET, Host.c_str(), &Address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int rc = ::getaddrinfo(Host.c_str(), nullptr, &hints, &res);
  if (rc != 0 || !res) {
    // EAI_SYSTEM carries its cause in errno, and a success with no result is turned into
    // EAI_NONAME.
    Error = rc == EAI_SYSTEM ? errno : (rc != 0 ? rc : EAI_NONAME);
    if (res) ::freeaddrinfo(res);
    return false;
  }
  // Only the first IPv4 result is used.
  Address = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  ::freeaddrinfo(res);
  return true;
}

}  // namespace wsocket_detail
