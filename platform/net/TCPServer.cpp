#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/net/SocketLink.h"
#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"

using namespace wsocket_detail;

namespace {
// How long the server stops accepting when the process has no descriptor to spare.
constexpr int kAcceptPauseMs = 200;
}  // namespace

// ---- TClientList

TSocket TClientList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)]->Fd;
}

// ---- TTCPServer

TTCPServer::TTCPServer(TWSocketOwner* AOwner) : TCustomWSocket(AOwner) {}

TTCPServer::~TTCPServer() { StopListening(); }

LinkPtr TTCPServer::FindLink(TSocket Socket) const {
  for (const LinkPtr& l : FClients.FItems)
    if (l->Fd == Socket) return l;
  return LinkPtr();
}

void TTCPServer::StartListening() {
  if (FSocketState != ssClosed) return;
  const unsigned short port = ResolvePort(FPort);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ReportError(errno);
    return;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, ListenBacklog()) != 0) {
    const int error = errno;
    ::close(fd);
    ReportError(error);
    return;
  }
  FListener = fd;
  FAcceptNotifier.reset(new QSocketNotifier(fd, QSocketNotifier::Read));
  QObject::connect(FAcceptNotifier.get(), &QSocketNotifier::activated, [this] { AcceptReady(); });
  FSocketState = ssListening;
}

void TTCPServer::StopListening() {
  if (FSocketState != ssListening) return;
  std::vector<LinkPtr> clients;
  clients.swap(FClients.FItems);
  for (const LinkPtr& l : clients) CloseLink(l, true);
  FAcceptNotifier.reset();
  ::close(FListener);
  FListener = INVALID_SOCKET;
  FSocketState = ssClosed;
}

void TTCPServer::AcceptReady() {
  // Every connection waiting now is taken (the listen queue bounds the round); an accept handler
  // that stops the server or frees it ends the round.
  std::shared_ptr<bool> alive = FAlive;
  for (int round = 0; round < ListenBacklog() && *alive && FSocketState == ssListening; ++round) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int fd = ::accept4(FListener, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      switch (error) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
          return;
        case EINTR:
        // The pending connection failed before it was taken; the listener is fine.
        case ECONNABORTED:
        case EPROTO:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
        case EOPNOTSUPP:
          continue;
        // No descriptor or memory to spare for now: the connection waits in the queue until
        // some are given back.
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
          PauseAccepting();
          return;
        default:
          break;
      }
      // Off while the error is handled: the listener stays readable and would repeat it at once.
      FAcceptNotifier->setEnabled(false);
      ReportError(error);
      if (*alive && FSocketState == ssListening && FAcceptNotifier) FAcceptNotifier->setEnabled(true);
      return;
    }
    SetNoDelay(fd);
    LinkPtr link = NewLink(fd, Dotted(sa.sin_addr), true);
    FClients.FItems.push_back(link);
    if (!FireSocketEvent(OnAccept, fd)) return;
  }
}

void TTCPServer::PauseAccepting() {
  QSocketNotifier* notifier = FAcceptNotifier.get();
  notifier->setEnabled(false);
  // Tied to the notifier: stopping to listen ends the pause with it.
  QTimer::singleShot(kAcceptPauseMs, notifier, [this, alive = FAlive, notifier] {
    if (*alive && FAcceptNotifier.get() == notifier) notifier->setEnabled(true);
  });
}

void TTCPServer::LinkData(const LinkPtr& Connection) { FireSocketEvent(OnData, Connection->Fd); }

void TTCPServer::LinkClosed(const LinkPtr& Connection, int Error) {
  // A close that reports the network down is a failure; any other code is an ordinary close.
  const bool alive = Error == ENETDOWN ? ReportError(Error) : FireSocketEvent(OnClose, Connection->Fd);
  if (alive) Remove(Connection);
}

void TTCPServer::Remove(const LinkPtr& Connection) {
  auto& items = FClients.FItems;
  auto it = std::find(items.begin(), items.end(), Connection);
  if (it == items.end()) return;
  items.erase(it);
  CloseLink(Connection, true);
}

void TTCPServer::SendText(TSocket Socket, const AnsiString& Text) {
  LinkPtr link = FindLink(Socket);
  if (!link) {
    ReportError(ENOTCONN);
    return;
  }
  SendOn(link, Text);
}

AnsiString TTCPServer::ReceiveText(TSocket Socket) {
  LinkPtr link = FindLink(Socket);
  return link ? ReceiveOn(link) : AnsiString();
}
