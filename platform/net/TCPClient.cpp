/*
 * TTCPClient keeps at most one Link. Connect resolves the host, opens a non-blocking socket and
 * starts the connect. The outcome always arrives later through LinkConnected: from the writable
 * notifier, from the timeout, or from a deferred call. Each deferred callback checks the shared
 * FAlive flag and that its link is still the current, open, connecting one, so a callback that
 * arrives after a new attempt or after destruction does nothing.
 */
#include <arpa/inet.h>
#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/net/SocketLink.h"
#include "platform/net/WSocket.h"

using namespace wsocket_detail;

TTCPClient::TTCPClient(TWSocketOwner* AOwner) : TCustomWSocket(AOwner) {}

TTCPClient::~TTCPClient() { Disconnect(); }

TSocket TTCPClient::SocketHandle() const { return FLink ? FLink->Fd : INVALID_SOCKET; }

LinkPtr TTCPClient::FindLink(TSocket Socket) const {
  return FLink && FLink->Fd == Socket ? FLink : LinkPtr();
}

// Only forgets the link and marks the state closed; the callers pair it with CloseLink.
void TTCPClient::Drop() {
  FLink.reset();
  FSocketState = ssClosed;
}

void TTCPClient::Connect() {
  // Ignored unless closed, so a second Connect during an attempt does nothing.
  if (FSocketState != ssClosed) return;
  const unsigned short port = ResolvePort(FPort);
  in_addr addr;
  int error;
  // A failed look-up is reported at once, and no socket is made.
  if (!ResolveHost(FHost, addr, error)) {
    ReportError(error);
    return;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ReportError(errno);
    return;
  }
  SetNoDelay(fd);
  LinkPtr link = NewLink(fd, Dotted(addr), false);
  link->Connecting = true;
  FLink = link;
  FSocketState = ssConnecting;

  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr = addr;
  // EINTR is treated like EINPROGRESS, since the connect goes on in the background.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 || errno == EINPROGRESS || errno == EINTR) {
    // The outcome is read from the socket once it becomes writable, or the time runs out.
    link->Writer->setEnabled(true);
    // The timer's context is the writer notifier, so the timer dies with it. The weak_ptr keeps
    // the timer from holding the link alive.
    if (FConnectTimeout > 0)
      QTimer::singleShot(static_cast<int>(FConnectTimeout), link->Writer.get(),
                         [this, alive = FAlive, weak = std::weak_ptr<Link>(link)] {
        LinkPtr link = weak.lock();
        // Clearing Connecting first means the writable path and the timeout can report an attempt
        // only once.
        if (*alive && link && FLink == link && link->Open && link->Connecting) {
          link->Connecting = false;
          LinkConnected(link, ETIMEDOUT);
        }
      });
    return;
  }
  // A failure at once is still reported later, as every outcome of the attempt is.
  error = errno;
  QTimer::singleShot(0, [this, alive = FAlive, link, error] {
    if (*alive && FLink == link && link->Open && link->Connecting) {
      link->Connecting = false;
      LinkConnected(link, error);
    }
  });
}

void TTCPClient::LinkConnected(const LinkPtr& Connection, int Error) {
  if (Error != 0) {
    // A failed attempt is torn down and the state is closed before the error handler runs.
    CloseLink(Connection, false);
    Drop();
    ReportError(Error);
    return;
  }
  FSocketState = ssConnected;
  // Bytes queued during the connect get the writer enabled to send them.
  if (Connection->Queued() > 0) Connection->Writer->setEnabled(true);
  Arm(Connection);
  FireSocketEvent(OnConnect, Connection->Fd);
}

void TTCPClient::LinkData(const LinkPtr& Connection) { FireSocketEvent(OnData, Connection->Fd); }

void TTCPClient::LinkClosed(const LinkPtr& Connection, int Error) {
  // A close that reports the network down is a failure; any other is the server's close.
  const bool alive = Error == ENETDOWN ? ReportError(Error) : FireSocketEvent(OnClose, Connection->Fd);
  // The handler may have freed the component or replaced the link; either way the old link is no
  // longer touched here.
  if (!alive || FLink != Connection) return;
  CloseLink(Connection, true);
  Drop();
}

void TTCPClient::Disconnect() {
  if (!FLink) return;
  // The local copy keeps the link alive across Drop's reset.
  LinkPtr link = FLink;
  Drop();
  CloseLink(link, true);
}

void TTCPClient::SendText(const AnsiString& Text) {
  if (!FLink) {
    ReportError(ENOTCONN);
    return;
  }
  SendOn(FLink, Text);
}

AnsiString TTCPClient::ReceiveText() { return FLink ? ReceiveOn(FLink) : AnsiString(); }

std::size_t TTCPClient::ReceiveLength() const {
  // Nothing is readable while connecting or closed. FIONREAD gives the bytes that are waiting, and
  // a failure counts as zero.
  if (!FLink || !FLink->Open || FLink->Connecting) return 0;
  int waiting = 0;
  if (::ioctl(FLink->Fd, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}
