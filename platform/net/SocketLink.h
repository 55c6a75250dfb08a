#pragma once
// Inside the socket components: one connection with its notifiers and its queue of bytes not
// sent yet, and the system calls around it.
#include <netinet/in.h>

#include <cstddef>
#include <string>

#include "platform/net/WSocket.h"
#include "platform/rtl/AnsiString.h"

namespace wsocket_detail {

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

bool WouldBlock(int Error);
// A send failure that means the peer has gone; its close is reported by the read side.
bool PeerGone(int Error);
// The system's text for an error code (errno, or a negative resolver code).
AnsiString ErrorText(int Code);
AnsiString Dotted(const in_addr& Address);
void SetNoDelay(int Fd);
// The longest listen queue the system allows. A connect that finds a short queue full is left
// hanging: its handshake may even complete, so the client believes it is connected.
int ListenBacklog();
// Hands bytes from Head on to the socket as far as it takes them now; true when nothing is left
// to wait for (all sent, or the connection failed).
bool SendQueued(int Fd, const std::string& Out, size_t& Head);
// The end of a graceful close: sending shut down, unread bytes read away (left in the socket
// they would turn the close into a reset), the descriptor closed.
void FinishClose(int Fd);
// Closes with a reset: whatever is unsent is thrown away at once.
void AbortClose(int Fd);
// Resolves a host: a dotted address first, else a name look-up. On failure Error is the
// resolver's code (or errno).
bool ResolveHost(const AnsiString& Host, in_addr& Address, int& Error);

}  // namespace wsocket_detail
