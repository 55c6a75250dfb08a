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

void NotifierDeleter::operator()(QSocketNotifier* N) const {
  N->setEnabled(false);
  N->disconnect();
  N->deleteLater();
}

bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

bool PeerGone(int e) { return e == EPIPE || e == ECONNRESET; }

AnsiString ErrorText(int code) {
  const char* text;
  char buf[256];
  if (code < 0)
    text = ::gai_strerror(code);
  else
    text = ::strerror_r(code, buf, sizeof buf);
  return QStringToSjisLossy(QString::fromLocal8Bit(text));
}

AnsiString Dotted(const in_addr& a) {
  char buf[INET_ADDRSTRLEN];
  return ::inet_ntop(AF_INET, &a, buf, sizeof buf) ? AnsiString(buf) : AnsiString();
}

void SetNoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ListenBacklog() {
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

bool SendQueued(int fd, const std::string& out, size_t& head) {
  while (head < out.size()) {
    const ssize_t n = ::send(fd, out.data() + head, out.size() - head, MSG_NOSIGNAL);
    if (n >= 0) {
      head += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      return !WouldBlock(errno);
    }
  }
  return true;
}

void FinishClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  char buf[4096];
  size_t drained = 0;
  ssize_t n;
  while (drained < kDrainLimit && (n = ::recv(fd, buf, sizeof buf, 0)) > 0) drained += static_cast<size_t>(n);
  ::close(fd);
}

void AbortClose(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}

bool ResolveHost(const AnsiString& host, in_addr& out, int& error) {
  if (::inet_pton(AF_INET, host.c_str(), &out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
  if (rc != 0 || !res) {
    error = rc == EAI_SYSTEM ? errno : (rc != 0 ? rc : EAI_NONAME);
    if (res) ::freeaddrinfo(res);
    return false;
  }
  out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  ::freeaddrinfo(res);
  return true;
}

}  // namespace wsocket_detail
