#pragma once
// A scripted server for the client's tests: listens on 127.0.0.1, takes one client, sends the
// bytes a test chooses (each piece as its own receive) and reads what the client sends.
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/FormsTestUtil.h"

namespace clienttest {

// A listener on 127.0.0.1 at a port the system picks (its address in Address).
inline int LoopbackListener(int Flags, int Backlog, sockaddr_in& Address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | Flags, 0);
  Address = sockaddr_in{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
  ::listen(fd, Backlog);
  socklen_t len = sizeof Address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&Address), &len);
  return fd;
}

class ScriptedPeer {
 public:
  ScriptedPeer() {
    sockaddr_in sa;
    FListener = LoopbackListener(SOCK_NONBLOCK, 4, sa);
    FPort = ntohs(sa.sin_port);
  }
  ~ScriptedPeer() {
    CloseClient();
    if (FListener >= 0) ::close(FListener);
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int Port() const { return FPort; }
  // Waits for the client's connection.
  bool Accept() {
    return korinta::test::SpinUntil([&] {
      FClient = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      return FClient >= 0;
    });
  }
  // Sends Bytes and runs the event loop until the client socket ClientFd has read them all, so
  // that the next piece comes as a receive of its own.
  bool SendPiece(const std::string& Bytes, int ClientFd) {
    if (::send(FClient, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(Bytes.size()))
      return false;
    return korinta::test::SpinUntil([&] {
      int outq = 0, unread = 0;
      ::ioctl(FClient, TIOCOUTQ, &outq);
      ::ioctl(ClientFd, FIONREAD, &unread);
      return outq == 0 && unread == 0;
    });
  }
  // Sends Bytes without waiting for the client to read them.
  bool SendNow(const std::string& Bytes) {
    return ::send(FClient, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Bytes.size());
  }
  // What the client has sent once at least Count bytes are there (all of it).
  std::string Read(size_t Count) {
    korinta::test::SpinUntil([&] {
      Drain();
      return FGot.size() >= Count;
    });
    std::string got;
    got.swap(FGot);
    return got;
  }
  // Everything the client has sent so far.
  std::string ReadNow() {
    korinta::test::ProcessEvents();
    Drain();
    std::string got;
    got.swap(FGot);
    return got;
  }
  void CloseClient() {
    if (FClient >= 0) ::close(FClient);
    FClient = -1;
  }

 private:
  void Drain() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(FClient, buf, sizeof buf, 0);
      if (n <= 0) return;
      FGot.append(buf, static_cast<size_t>(n));
    }
  }

  int FListener = -1;
  int FClient = -1;
  int FPort = 0;
  std::string FGot;
};

// A server that never answers a connection attempt: its queue is full (one connection waits in
// it, never accepted), so the system drops every further handshake unanswered.
class SilentServer {
 public:
  SilentServer() {
    sockaddr_in sa;
    FListener = LoopbackListener(0, 0, sa);
    FPort = ntohs(sa.sin_port);
    FFiller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(FFiller, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  }
  ~SilentServer() {
    ::close(FFiller);
    ::close(FListener);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int Port() const { return FPort; }

 private:
  int FListener = -1;
  int FFiller = -1;
  int FPort = 0;
};

}  // namespace clienttest
