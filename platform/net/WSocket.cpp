#include "platform/net/WSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <map>

#include "platform/net/SocketLink.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using namespace wsocket_detail;

namespace {

constexpr size_t kReceiveSize = 1024;
// The most a connection may have waiting to be sent; a peer that lets more pile up is dropped.
constexpr size_t kQueueLimit = 1 << 20;
// How long a graceful close goes on offering bytes still queued to a peer that is slow to take them.
constexpr int kCloseFlushMs = 2000;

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

void EndLingering(std::uint64_t Id) {
  auto& closes = LingeringCloses();
  auto it = closes.find(Id);
  if (it == closes.end()) return;
  const int fd = it->second.Fd;
  closes.erase(it);
  FinishClose(fd);
}

void Linger(int Fd, std::string Out, size_t Head) {
  static std::uint64_t next = 0;
  const std::uint64_t id = ++next;
  auto* writer = new QSocketNotifier(Fd, QSocketNotifier::Write);
  LingeringCloses().emplace(id, Lingering{Fd, std::move(Out), Head, wsocket_detail::NotifierPtr(writer)});
  QObject::connect(writer, &QSocketNotifier::activated, [id] {
    auto& closes = LingeringCloses();
    auto it = closes.find(id);
    if (it != closes.end() && SendQueued(it->second.Fd, it->second.Out, it->second.Head)) EndLingering(id);
  });
  QTimer::singleShot(kCloseFlushMs, writer, [id] { EndLingering(id); });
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

void TCustomWSocket::Arm(const LinkPtr& Connection) {
  if (Connection->Open && !Connection->Connecting && !Connection->Closing && Connection->Reader)
    Connection->Reader->setEnabled(true);
}

void TCustomWSocket::ReadReady(const LinkPtr& Connection) {
  if (!Connection->Open) return;
  char c;
  const ssize_t n = ::recv(Connection->Fd, &c, 1, MSG_PEEK);
  if (n > 0) {
    // Off until the handler has read (or has finished), so a handler that opens a nested loop
    // before reading does not see the same bytes announced again.
    Connection->Reader->setEnabled(false);
    std::shared_ptr<bool> alive = FAlive;
    LinkData(Connection);
    if (*alive) Arm(Connection);
    return;
  }
  if (n < 0 && (WouldBlock(errno) || errno == EINTR)) return;
  const int error = n == 0 ? 0 : errno;
  Connection->Closing = true;
  Connection->Reader->setEnabled(false);
  Connection->Writer->setEnabled(false);
  LinkClosed(Connection, error);
}

void TCustomWSocket::WriteReady(const LinkPtr& Connection) {
  if (!Connection->Open) return;
  if (Connection->Connecting) {
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(Connection->Fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    Connection->Connecting = false;
    Connection->Writer->setEnabled(false);
    LinkConnected(Connection, error);
    return;
  }
  Flush(Connection);
}

void TCustomWSocket::Flush(const LinkPtr& Connection) {
  int error = 0;
  while (Connection->Queued() > 0) {
    const char* head = Connection->Out.data() + Connection->OutHead;
    const ssize_t n = ::send(Connection->Fd, head, Connection->Queued(), MSG_NOSIGNAL);
    if (n >= 0) {
      Connection->Consume(static_cast<size_t>(n));
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (error == 0 || WouldBlock(error)) {
    if (Connection->Queued() == 0) Connection->Writer->setEnabled(false);
    return;
  }
  Connection->DropQueue();
  Connection->Writer->setEnabled(false);
  if (!PeerGone(error)) ReportError(error);
}

void TCustomWSocket::Enqueue(const LinkPtr& Connection, const char* Data, size_t Size) {
  if (Connection->Queued() + Size > kQueueLimit) {
    Overflow(Connection);
    return;
  }
  Connection->Out.append(Data, Size);
  if (!Connection->Connecting) Connection->Writer->setEnabled(true);
}

void TCustomWSocket::Overflow(const LinkPtr& Connection) {
  // Nothing more is read or sent. The close is reported from the event loop: the caller may be
  // going through the client list, which must not change under it.
  Connection->Overflowed = true;
  Connection->Closing = true;
  Connection->DropQueue();
  Connection->Reader->setEnabled(false);
  Connection->Writer->setEnabled(false);
  QTimer::singleShot(0, [this, alive = FAlive, weak = std::weak_ptr<Link>(Connection)] {
    LinkPtr l = weak.lock();
    if (*alive && l && l->Open && FindLink(l->Fd) == l) LinkClosed(l, 0);
  });
}

void TCustomWSocket::SendOn(const LinkPtr& Connection, const AnsiString& Text) {
  if (Text.empty() || !Connection->Open || Connection->Overflowed) return;
  if (Connection->Connecting || Connection->Queued() > 0) {
    Enqueue(Connection, Text.data(), Text.size());
    return;
  }
  size_t sent = 0;
  while (sent < Text.size()) {
    const ssize_t n = ::send(Connection->Fd, Text.data() + sent, Text.size() - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (WouldBlock(error))
      Enqueue(Connection, Text.data() + sent, Text.size() - sent);
    else if (!PeerGone(error))
      ReportError(error);
    return;
  }
}

AnsiString TCustomWSocket::ReceiveOn(const LinkPtr& Connection) {
  if (!Connection->Open || Connection->Connecting) return AnsiString();
  char buf[kReceiveSize];
  ssize_t n;
  do {
    n = ::recv(Connection->Fd, buf, sizeof buf, 0);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  Arm(Connection);
  if (n > 0) return AnsiString(buf, static_cast<size_t>(n));
  // Nothing read: would block, or the peer has closed or reset (its close event follows).
  if (n == 0 || WouldBlock(error) || error == ECONNRESET) return AnsiString();
  ReportError(error);
  return AnsiString();
}

void TCustomWSocket::CloseLink(const LinkPtr& Connection, bool Graceful) {
  if (!Connection->Open) return;
  Connection->Open = false;
  Connection->Reader.reset();
  Connection->Writer.reset();
  std::string out;
  out.swap(Connection->Out);
  size_t head = Connection->OutHead;
  Connection->OutHead = 0;
  if (Connection->Overflowed) {
    AbortClose(Connection->Fd);
  } else if (!Graceful || Connection->Connecting) {
    ::close(Connection->Fd);
  } else if (SendQueued(Connection->Fd, out, head)) {
    FinishClose(Connection->Fd);
  } else {
    Linger(Connection->Fd, std::move(out), head);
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
