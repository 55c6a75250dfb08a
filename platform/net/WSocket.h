#pragma once
// The socket components: a TCP client and a TCP server over non-blocking IPv4 sockets.
//
// Notifications come from the GUI thread's event loop, so they are delivered inside nested loops
// (modal forms, message boxes) too. Every event runs inside the application's error guard. A
// handler may free the component that raised its event.
//
// Error codes passed to OnError are system error numbers (errno); a host name that cannot be
// resolved gives the resolver's code (negative). The message is the system's text for the code.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/forms/Components.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"

// A socket handle: the descriptor of the connection.
using TSocket = int;
constexpr TSocket INVALID_SOCKET = -1;

enum TSocketState { ssClosed, ssConnecting, ssConnected, ssListening };

using TSocketNotifyEvent = std::function<void(TObject* Sender, TSocket Socket)>;
using TSocketErrorEvent = std::function<void(TObject* Sender, int Error, const AnsiString& Msg)>;

// The components' base class; their owner is handed to it when it takes one (else unused).
using TWSocketBase = TComponent;
using TWSocketOwner = TWSocketBase;

class QSocketNotifier;

namespace wsocket_detail {
struct Link;
using LinkPtr = std::shared_ptr<Link>;
// Turns a notifier off at once and frees it from the event loop (it may be mid-emission).
struct NotifierDeleter {
  void operator()(QSocketNotifier* N) const;
};
using NotifierPtr = std::unique_ptr<QSocketNotifier, NotifierDeleter>;

template <class Base, class Owner>
struct OwnedBase : Base {
  explicit OwnedBase(Owner* AOwner)
    requires std::is_constructible_v<Base, Owner*>
      : Base(AOwner) {}
  explicit OwnedBase(Owner*)
    requires(!std::is_constructible_v<Base, Owner*>)
  {}
};
}  // namespace wsocket_detail

class TCustomWSocket : public wsocket_detail::OwnedBase<TWSocketBase, TWSocketOwner> {
 public:
  explicit TCustomWSocket(TWSocketOwner* AOwner = nullptr);
  ~TCustomWSocket() override;
  TCustomWSocket(const TCustomWSocket&) = delete;
  TCustomWSocket& operator=(const TCustomWSocket&) = delete;

  TSocketState SocketState() const { return FSocketState; }
  // The component's own socket (the client's connection, the server's listening socket), or
  // INVALID_SOCKET.
  virtual TSocket SocketHandle() const = 0;

  // The dotted IPv4 address of the remote end of Socket, one of the component's connections.
  // Address keeps its value, and the result is false, for any other handle.
  bool PeerAddress(TSocket Socket, AnsiString& Address);
  // The same, empty for a handle that is not one of the component's connections.
  AnsiString PeerAddress(TSocket Socket);
  // The local port of Socket (one of the component's sockets) as decimal text; else empty.
  AnsiString LocalPort(TSocket Socket);
  // The first IPv4 address of the local host name in dotted form; empty when the name does not
  // resolve. When the host name cannot be read, OnError is raised and the result is empty.
  AnsiString LocalHostAddress();

  TSocketErrorEvent OnError;

 protected:
  using LinkPtr = wsocket_detail::LinkPtr;

  // A connection's bytes are readable; the component raises its data event.
  virtual void LinkData(const LinkPtr& Connection) = 0;
  // The peer closed the connection (Error 0) or the connection failed with Error.
  virtual void LinkClosed(const LinkPtr& Connection, int Error) = 0;
  // A connection attempt ended: Error 0 when it stands.
  virtual void LinkConnected(const LinkPtr& Connection, int Error) {}
  // The connection of Socket, if the component holds it.
  virtual LinkPtr FindLink(TSocket Socket) const = 0;

  // A connection on Fd with its peer's address; its read notifications are on when Watch is set.
  LinkPtr NewLink(TSocket Fd, const AnsiString& Peer, bool Watch);
  // Turns the read notifications of Connection on again, if it is still open.
  static void Arm(const LinkPtr& Connection);
  // Sends every byte of Text on Connection, in order: what the socket does not take at once is
  // queued and sent as it becomes writable. A connection that would have more than 1 MiB queued
  // is dropped: nothing more is read or sent on it, and its close (LinkClosed, Error 0) follows
  // from the event loop.
  void SendOn(const LinkPtr& Connection, const AnsiString& Text);
  // One receive of at most 1024 bytes; empty when nothing could be read.
  AnsiString ReceiveOn(const LinkPtr& Connection);
  // Closes Connection: gracefully (sending shut down, pending bytes drained) or at once. Bytes still
  // queued on a graceful close go on being sent from the event loop for up to 2 s before the
  // socket is shut down; the call itself never waits.
  static void CloseLink(const LinkPtr& Connection, bool Graceful);
  // Raises OnError for Code; false when the handler freed the component.
  bool ReportError(int Code);
  // Runs Event inside the error guard; false when it freed the component.
  bool Fire(const std::function<void()>& Event);
  // Runs a socket event handler (if set) for Socket; false when it freed the component.
  bool FireSocketEvent(const TSocketNotifyEvent& Handler, TSocket Socket);

  // Parses a port text: a TCP service name, else a decimal number; EConvertError otherwise.
  static unsigned short ResolvePort(const AnsiString& Port);

  TSocketState FSocketState = ssClosed;
  std::shared_ptr<bool> FAlive;

 private:
  void ReadReady(const LinkPtr& Connection);
  void WriteReady(const LinkPtr& Connection);
  void Flush(const LinkPtr& Connection);
  void Enqueue(const LinkPtr& Connection, const char* Data, size_t Size);
  void Overflow(const LinkPtr& Connection);
};

class TTCPClient : public TCustomWSocket {
 public:
  explicit TTCPClient(TWSocketOwner* AOwner = nullptr);
  ~TTCPClient() override;

  // A dotted IPv4 address or a host name.
  const AnsiString& Host() const { return FHost; }
  void SetHost(const AnsiString& Value) { FHost = Value; }
  // A TCP service name or a decimal port number.
  const AnsiString& Port() const { return FPort; }
  void SetPort(const AnsiString& Value) { FPort = Value; }

  // Starts a connection to Host and Port; only from the closed state. A port text that is neither
  // a service name nor a number raises EConvertError; a host that cannot be resolved, or a socket
  // that cannot be made, raises OnError during the call. The outcome of the attempt comes later
  // as OnConnect or OnError; an attempt that gets no answer within ConnectTimeout fails with
  // ETIMEDOUT.
  void Connect();
  // How long a connection attempt may wait for its answer, in milliseconds (10 s unless set; 0:
  // as long as the system lets it). Read when the attempt starts.
  unsigned ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(unsigned Value) { FConnectTimeout = Value; }
  // Ends the connection gracefully, without OnClose; does nothing when none is open.
  void Disconnect();
  // Sends every byte of Text (queued while the connection is being made); a failure raises
  // OnError.
  void SendText(const AnsiString& Text);
  // One receive of at most 1024 bytes; empty when nothing could be read. A failure other than a
  // would-block result raises OnError first.
  AnsiString ReceiveText();
  // The number of received bytes waiting to be read; 0 when no connection stands.
  std::size_t ReceiveLength() const;

  TSocket SocketHandle() const override;

  TSocketNotifyEvent OnConnect;
  TSocketNotifyEvent OnData;
  // The server closed or reset the connection, or it was dropped for not taking what is sent;
  // the component closes its side afterwards.
  TSocketNotifyEvent OnClose;

 protected:
  void LinkData(const LinkPtr& Connection) override;
  void LinkClosed(const LinkPtr& Connection, int Error) override;
  void LinkConnected(const LinkPtr& Connection, int Error) override;
  LinkPtr FindLink(TSocket Socket) const override;

 private:
  void Drop();

  AnsiString FHost;
  AnsiString FPort;
  unsigned FConnectTimeout = 10000;
  LinkPtr FLink;
};

// The server's connected clients in the order of acceptance.
class TClientList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // The socket of client Index (from 0); an index that holds none raises the list-index error.
  TSocket Items(int Index) const;
  TSocket operator[](int Index) const { return Items(Index); }

 private:
  friend class TTCPServer;
  std::vector<wsocket_detail::LinkPtr> FItems;
};

class TTCPServer : public TCustomWSocket {
 public:
  explicit TTCPServer(TWSocketOwner* AOwner = nullptr);
  // Stops listening first.
  ~TTCPServer() override;

  // A TCP service name or a decimal port number.
  const AnsiString& Port() const { return FPort; }
  void SetPort(const AnsiString& Value) { FPort = Value; }

  // Only when closed: listens on Port on every local address, with the longest listen queue the
  // system allows. A port text that is neither a service name nor a number raises
  // EConvertError; any other failure raises OnError and leaves the component closed. While the
  // process has no descriptor to spare, accepting pauses and the connections wait in the queue.
  void StartListening();
  // When listening: closes every client gracefully (no OnClose), empties Clients and closes the
  // listening socket.
  void StopListening();

  const TClientList& Clients() const { return FClients; }
  // Sends every byte of Text to the client Socket; a failure raises OnError. A socket that is
  // not one of the clients raises OnError and nothing is sent. A client that lets more than
  // 1 MiB pile up is dropped: its OnClose comes from the event loop, never inside this call.
  void SendText(TSocket Socket, const AnsiString& Text);
  // One receive of at most 1024 bytes from the client Socket; empty when nothing could be read.
  AnsiString ReceiveText(TSocket Socket);

  TSocket SocketHandle() const override { return FListener; }

  // A client was accepted and joined Clients.
  TSocketNotifyEvent OnAccept;
  TSocketNotifyEvent OnData;
  // A client closed or reset its connection, or was dropped for not taking what is sent to it;
  // it leaves Clients after the event.
  TSocketNotifyEvent OnClose;

 protected:
  void LinkData(const LinkPtr& Connection) override;
  void LinkClosed(const LinkPtr& Connection, int Error) override;
  LinkPtr FindLink(TSocket Socket) const override;

 private:
  void AcceptReady();
  void PauseAccepting();
  void Remove(const LinkPtr& Connection);

  AnsiString FPort;
  TSocket FListener = INVALID_SOCKET;
  wsocket_detail::NotifierPtr FAcceptNotifier;
  TClientList FClients;
};

// Makes TTCPClient and TTCPServer creatable from stored descriptions, with their published
// Host and Port and their events bound by handler name. Call once at program start (calling
// again does no harm).
void RegisterSocketClasses();
