#include "platform/net/WSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace wsocket_detail {

void NotifierDeleter::operator()(QSocketNotifier* N) const {
  N->setEnabled(false);
  N->disconnect();
  N->deleteLater();
}

struct Link {
  TSocket Fd = INVALID_SOCKET;
  AnsiString Peer;  // the remote address, kept from the moment the connection was made
  NotifierPtr Reader;
  NotifierPtr Writer;
  std::string Out;   // bytes the socket has not taken yet, in order, from OutHead on
  size_t OutHead = 0;
  bool Open = true;
  bool Connecting = false;
  bool Closing = false;     // the peer's close is being reported
  bool Overflowed = false;  // the peer took too little of what was sent: the link is dropped

  size_t Queued() const { return Out.size() - OutHead; }
  // N bytes from the head of the queue have been sent; a drained queue gives its memory back.
  void Consume(size_t N) {
    OutHead += N;
    if (OutHead == Out.size()) {
      std::string().swap(Out);
      OutHead = 0;
    } else if (OutHead > Out.size() / 2) {
      Out.erase(0, OutHead);
      OutHead = 0;
    }
  }
  void DropQueue() {
    std::string().swap(Out);
    OutHead = 0;
  }
};

}  // namespace wsocket_detail

using wsocket_detail::Link;
using wsocket_detail::LinkPtr;

namespace {

constexpr size_t kReceiveSize = 1024;
// The most a connection may have waiting to be sent; a peer that lets more pile up is dropped.
constexpr size_t kQueueLimit = 1 << 20;
// What a graceful close reads away at most before closing.
constexpr size_t kDrainLimit = 1 << 20;
// How long a graceful close goes on offering bytes still queued to a peer that is slow to take them.
constexpr int kCloseFlushMs = 2000;
// How long the server stops accepting when the process has no descriptor to spare.
constexpr int kAcceptPauseMs = 200;

bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }
// A send failure that means the peer has gone; its close is reported by the read side.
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

// The longest listen queue the system allows. A connect that finds a short queue full is left
// hanging: its handshake may even complete, so the client believes it is connected.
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

// Hands bytes from Head on to the socket as far as it takes them now; true when nothing is left
// to wait for (all sent, or the connection failed).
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

// The end of a graceful close: sending shut down, unread bytes read away (left in the socket
// they would turn the close into a reset), the descriptor closed.
void FinishClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  char buf[4096];
  size_t drained = 0;
  ssize_t n;
  while (drained < kDrainLimit && (n = ::recv(fd, buf, sizeof buf, 0)) > 0) drained += static_cast<size_t>(n);
  ::close(fd);
}

// Closes with a reset: whatever is unsent is thrown away at once.
void AbortClose(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}

// Closed connections whose queued bytes the socket has not all taken yet. Each goes on sending
// from the event loop as its socket takes them, and is finished once all is sent, the
// connection fails, or its time is up (a peer that does not read loses the rest).
struct Lingering {
  int Fd;
  std::string Out;
  size_t Head;
  wsocket_detail::NotifierPtr Writer;
};

std::map<std::uint64_t, Lingering>& LingeringCloses() {
  // Never destroyed: closes still pending when the program ends are left to the system.
  static auto* closes = new std::map<std::uint64_t, Lingering>;
  return *closes;
}

void EndLingering(std::uint64_t id) {
  auto& closes = LingeringCloses();
  auto it = closes.find(id);
  if (it == closes.end()) return;
  const int fd = it->second.Fd;
  closes.erase(it);
  FinishClose(fd);
}

void Linger(int fd, std::string out, size_t head) {
  static std::uint64_t next = 0;
  const std::uint64_t id = ++next;
  auto* writer = new QSocketNotifier(fd, QSocketNotifier::Write);
  LingeringCloses().emplace(id, Lingering{fd, std::move(out), head, wsocket_detail::NotifierPtr(writer)});
  QObject::connect(writer, &QSocketNotifier::activated, [id] {
    auto& closes = LingeringCloses();
    auto it = closes.find(id);
    if (it != closes.end() && SendQueued(it->second.Fd, it->second.Out, it->second.Head)) EndLingering(id);
  });
  QTimer::singleShot(kCloseFlushMs, writer, [id] { EndLingering(id); });
}

// Resolves a host: a dotted address first, else a name look-up. On failure Error is the
// resolver's code (or errno).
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

}  // namespace

// ---- TCustomWSocket

TCustomWSocket::TCustomWSocket(TWSocketOwner* AOwner) : OwnedBase(AOwner), FAlive(std::make_shared<bool>(true)) {}

TCustomWSocket::~TCustomWSocket() { *FAlive = false; }

bool TCustomWSocket::Fire(const std::function<void()>& Event) {
  std::shared_ptr<bool> alive = FAlive;
  RunGuarded(Event);
  return *alive;
}

bool TCustomWSocket::FireSocketEvent(const TSocketNotifyEvent& Handler, TSocket Socket) {
  if (!Handler) return true;
  TSocketNotifyEvent handler = Handler;  // the handler may free the component, and this event
  return Fire([&] { handler(this, Socket); });
}

bool TCustomWSocket::ReportError(int Code) {
  if (!OnError) return true;
  TSocketErrorEvent handler = OnError;
  const AnsiString message = ErrorText(Code);
  return Fire([&] { handler(this, Code, message); });
}

unsigned short TCustomWSocket::ResolvePort(const AnsiString& Port) {
  if (const servent* s = ::getservbyname(Port.c_str(), "tcp")) return ntohs(static_cast<uint16_t>(s->s_port));
  const int value = StrToInt(Port);
  // A number that is no port would otherwise be cut to 16 bits and name another port.
  if (value < 0 || value > 65535) throw EConvertError(Format("'%s' は整数ではありません"_sj, Port));
  return static_cast<unsigned short>(value);
}

LinkPtr TCustomWSocket::NewLink(TSocket Fd, const AnsiString& Peer, bool Watch) {
  auto link = std::make_shared<Link>();
  link->Fd = Fd;
  link->Peer = Peer;
  std::weak_ptr<Link> weak = link;
  link->Reader.reset(new QSocketNotifier(Fd, QSocketNotifier::Read));
  link->Reader->setEnabled(Watch);
  QObject::connect(link->Reader.get(), &QSocketNotifier::activated, [this, weak] {
    if (LinkPtr l = weak.lock()) ReadReady(l);
  });
  link->Writer.reset(new QSocketNotifier(Fd, QSocketNotifier::Write));
  link->Writer->setEnabled(false);
  QObject::connect(link->Writer.get(), &QSocketNotifier::activated, [this, weak] {
    if (LinkPtr l = weak.lock()) WriteReady(l);
  });
  return link;
}

void TCustomWSocket::Arm(const LinkPtr& L) {
  if (L->Open && !L->Connecting && !L->Closing && L->Reader) L->Reader->setEnabled(true);
}

void TCustomWSocket::ReadReady(const LinkPtr& L) {
  if (!L->Open) return;
  char c;
  const ssize_t n = ::recv(L->Fd, &c, 1, MSG_PEEK);
  if (n > 0) {
    // Off until the handler has read (or has finished), so a handler that opens a nested loop
    // before reading does not see the same bytes announced again.
    L->Reader->setEnabled(false);
    std::shared_ptr<bool> alive = FAlive;
    LinkData(L);
    if (*alive) Arm(L);
    return;
  }
  if (n < 0 && (WouldBlock(errno) || errno == EINTR)) return;
  const int error = n == 0 ? 0 : errno;
  L->Closing = true;
  L->Reader->setEnabled(false);
  L->Writer->setEnabled(false);
  LinkClosed(L, error);
}

void TCustomWSocket::WriteReady(const LinkPtr& L) {
  if (!L->Open) return;
  if (L->Connecting) {
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(L->Fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    L->Connecting = false;
    L->Writer->setEnabled(false);
    LinkConnected(L, error);
    return;
  }
  Flush(L);
}

void TCustomWSocket::Flush(const LinkPtr& L) {
  int error = 0;
  while (L->Queued() > 0) {
    const ssize_t n = ::send(L->Fd, L->Out.data() + L->OutHead, L->Queued(), MSG_NOSIGNAL);
    if (n >= 0) {
      L->Consume(static_cast<size_t>(n));
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (error == 0 || WouldBlock(error)) {
    if (L->Queued() == 0) L->Writer->setEnabled(false);
    return;
  }
  L->DropQueue();
  L->Writer->setEnabled(false);
  if (!PeerGone(error)) ReportError(error);
}

void TCustomWSocket::Enqueue(const LinkPtr& L, const char* Data, size_t Size) {
  if (L->Queued() + Size > kQueueLimit) {
    Overflow(L);
    return;
  }
  L->Out.append(Data, Size);
  if (!L->Connecting) L->Writer->setEnabled(true);
}

void TCustomWSocket::Overflow(const LinkPtr& L) {
  // Nothing more is read or sent. The close is reported from the event loop: the caller may be
  // going through the client list, which must not change under it.
  L->Overflowed = true;
  L->Closing = true;
  L->DropQueue();
  L->Reader->setEnabled(false);
  L->Writer->setEnabled(false);
  QTimer::singleShot(0, [this, alive = FAlive, weak = std::weak_ptr<Link>(L)] {
    LinkPtr l = weak.lock();
    if (*alive && l && l->Open && FindLink(l->Fd) == l) LinkClosed(l, 0);
  });
}

void TCustomWSocket::SendOn(const LinkPtr& L, const AnsiString& Text) {
  if (Text.empty() || !L->Open || L->Overflowed) return;
  if (L->Connecting || L->Queued() > 0) {
    Enqueue(L, Text.data(), Text.size());
    return;
  }
  size_t sent = 0;
  while (sent < Text.size()) {
    const ssize_t n = ::send(L->Fd, Text.data() + sent, Text.size() - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (WouldBlock(error))
      Enqueue(L, Text.data() + sent, Text.size() - sent);
    else if (!PeerGone(error))
      ReportError(error);
    return;
  }
}

AnsiString TCustomWSocket::ReceiveOn(const LinkPtr& L) {
  if (!L->Open || L->Connecting) return AnsiString();
  char buf[kReceiveSize];
  ssize_t n;
  do {
    n = ::recv(L->Fd, buf, sizeof buf, 0);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  Arm(L);
  if (n > 0) return AnsiString(buf, static_cast<size_t>(n));
  // Nothing read: would block, or the peer has closed or reset (its close event follows).
  if (n == 0 || WouldBlock(error) || error == ECONNRESET) return AnsiString();
  ReportError(error);
  return AnsiString();
}

void TCustomWSocket::CloseLink(const LinkPtr& L, bool Graceful) {
  if (!L->Open) return;
  L->Open = false;
  L->Reader.reset();
  L->Writer.reset();
  std::string out;
  out.swap(L->Out);
  size_t head = L->OutHead;
  L->OutHead = 0;
  if (L->Overflowed) {
    AbortClose(L->Fd);
  } else if (!Graceful || L->Connecting) {
    ::close(L->Fd);
  } else if (SendQueued(L->Fd, out, head)) {
    FinishClose(L->Fd);
  } else {
    Linger(L->Fd, std::move(out), head);
  }
}

bool TCustomWSocket::PeerAddress(TSocket Socket, AnsiString& Address) {
  // Kept from the accept or the connect: a connection that was reset can no longer tell it.
  LinkPtr l = FindLink(Socket);
  if (!l) return false;
  Address = l->Peer;
  return true;
}

AnsiString TCustomWSocket::PeerAddress(TSocket Socket) {
  AnsiString address;
  PeerAddress(Socket, address);
  return address;
}

AnsiString TCustomWSocket::LocalPort(TSocket Socket) {
  if (Socket == INVALID_SOCKET || (Socket != SocketHandle() && !FindLink(Socket))) return AnsiString();
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(Socket, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET)
    return AnsiString();
  return IntToStr(ntohs(sa.sin_port));
}

AnsiString TCustomWSocket::LocalHostAddress() {
  char name[256];
  if (::gethostname(name, sizeof name) != 0) {
    ReportError(errno);
    return AnsiString();
  }
  name[sizeof name - 1] = '\0';
  in_addr addr;
  int error;
  if (!ResolveHost(name, addr, error)) return AnsiString();
  return Dotted(addr);
}

// ---- TTCPClient

TTCPClient::TTCPClient(TWSocketOwner* AOwner) : TCustomWSocket(AOwner) {}

TTCPClient::~TTCPClient() { Disconnect(); }

TSocket TTCPClient::SocketHandle() const { return FLink ? FLink->Fd : INVALID_SOCKET; }

LinkPtr TTCPClient::FindLink(TSocket Socket) const {
  return FLink && FLink->Fd == Socket ? FLink : LinkPtr();
}

void TTCPClient::Drop() {
  FLink.reset();
  FSocketState = ssClosed;
}

void TTCPClient::Connect() {
  if (FSocketState != ssClosed) return;
  const unsigned short port = ResolvePort(FPort);
  in_addr addr;
  int error;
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
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 || errno == EINPROGRESS || errno == EINTR) {
    // The outcome is read from the socket once it becomes writable.
    link->Writer->setEnabled(true);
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

void TTCPClient::LinkConnected(const LinkPtr& L, int Error) {
  if (Error != 0) {
    CloseLink(L, false);
    Drop();
    ReportError(Error);
    return;
  }
  FSocketState = ssConnected;
  if (L->Queued() > 0) L->Writer->setEnabled(true);
  Arm(L);
  FireSocketEvent(OnConnect, L->Fd);
}

void TTCPClient::LinkData(const LinkPtr& L) { FireSocketEvent(OnData, L->Fd); }

void TTCPClient::LinkClosed(const LinkPtr& L, int Error) {
  // A close that reports the network down is a failure; any other is the server's close.
  const bool alive = Error == ENETDOWN ? ReportError(Error) : FireSocketEvent(OnClose, L->Fd);
  if (!alive || FLink != L) return;
  CloseLink(L, true);
  Drop();
}

void TTCPClient::Disconnect() {
  if (!FLink) return;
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

void TTCPServer::LinkData(const LinkPtr& L) { FireSocketEvent(OnData, L->Fd); }

void TTCPServer::LinkClosed(const LinkPtr& L, int Error) {
  // A close that reports the network down is a failure; any other code is an ordinary close.
  const bool alive = Error == ENETDOWN ? ReportError(Error) : FireSocketEvent(OnClose, L->Fd);
  if (alive) Remove(L);
}

void TTCPServer::Remove(const LinkPtr& L) {
  auto& items = FClients.FItems;
  auto it = std::find(items.begin(), items.end(), L);
  if (it == items.end()) return;
  items.erase(it);
  CloseLink(L, true);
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
