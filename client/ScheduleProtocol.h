#pragma once
// The schedule protocol as the client speaks it: the request texts it sends and the framing of
// the byte stream the server sends back into whole messages.
//
// Requests (client to server): "1,," + entry (add) and "2," + position + "," + entry (delete).
// The server takes each receive of at most 1024 bytes as one request and sends to every client
// "1," + request, then "2," + the sender's dotted address. Nothing delimits messages on the wire.
#include <cstddef>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace korinta {

// The server reads at most this many bytes as one request.
inline constexpr std::size_t kMaxRequestBytes = 1024;
// A delete request's position is a list position (-1 to INT32_MAX): at most 10 characters.
inline constexpr std::size_t kMaxPositionChars = 10;
// The longest message the server sends: "1," + one request.
inline constexpr std::size_t kMaxMessageBytes = kMaxRequestBytes + 2;

AnsiString AddEntryRequest(const AnsiString& Entry);
AnsiString DeleteEntryRequest(int Position, const AnsiString& Entry);

// Whether the add request of Entry and every delete request of it, whatever list position it is
// sent from later, fit in one receive of the server. The worst case is the delete request with
// a 10-digit position: 13 bytes + the entry.
bool EntryRequestsFit(const AnsiString& Entry);

// The longest bare request head (kind, position, year, year, month, day, weekday and week, each
// of at most kMaxHeadField bytes and its comma, then "[") and a relayed one ("1," before it).
inline constexpr std::size_t kMaxHeadField = 11;
// How far past a possible message start the framer may have to look to know whether one starts.
inline constexpr std::size_t kStartLookahead = 128;
// The most the framer holds for one message still on the way.
inline constexpr std::size_t kMaxHeldBytes = kMaxMessageBytes + kStartLookahead;
// The longest request the client joins from the pieces of one sender.
inline constexpr std::size_t kMaxJoinedRequestBytes = 16 * 1024;

// Cuts the bytes of successive receives into the server's messages, each delivered once and
// whole, however the receives split or join them.
//
// The server sends "1," + whatever one receive from a client held (up to 1024 bytes: a request,
// two of them, or a piece of one), then "2," + that client's dotted address. A message ends where
// the next one plainly starts:
// - "1," + a relayed request head: a kind digit, then seven fields (position, year, year, month,
//   day, weekday, week) of at most kMaxHeadField printable bytes other than , . [ ] and ", each
//   followed by its comma, then "[". A bare request head (the second request of one receive) has
//   one field less, so it starts nothing: it stays in the message.
// - "2," + an address of four dotted groups of one to three digits; where a comma follows, the
//   address's last digit is the next message's kind. "2," with no address starts a message when
//   one of those starts follows at once.
// Bytes before the first start, or a message that starts with neither, come out as they stand
// for the handler to report. No message is longer than kMaxMessageBytes: one that finds no start
// within that length is cut there. Every byte fed comes out in exactly one message, in order.
//
// Whether a start follows the last message is known only from the bytes after it; until then it
// is held (HasPending). The owner calls Flush once nothing is left to read for a short while, to
// deliver what can be whole: a relayed message whose requests all end in "]" (a kind digit after
// the "]" stays held as a possible start), a whole address or none, bytes of no message. A tail
// that plainly lacks its end (a lone "1" or "2", a request before its "]", a part of an address)
// stays held for the bytes still on the way, bounded by kMaxHeldBytes; TakeHeld gives it up.
class TScheduleFramer {
 public:
  // Takes the bytes of one receive (any number, also none).
  void Feed(std::string_view Bytes);
  // Takes the oldest complete message not yet taken; false when there is none. Messages are
  // queued in the framer, so a handler that runs a nested loop (a message box) and feeds and
  // takes again from there keeps the order.
  bool Next(AnsiString& Message);
  // The quiet after the held tail shows that it ended: delivers it when it can be whole.
  void Flush();
  // Whether a tail waits for following bytes (or for Flush).
  bool HasPending() const { return FHeld.size() > FStart; }
  // Bytes held for the tail: never more than kMaxHeldBytes.
  std::size_t PendingSize() const { return FHeld.size() - FStart; }
  // Gives up the held tail and returns it (empty when none).
  AnsiString TakeHeld();

 private:
  void Frame();
  // Finds the end of the message at FStart within the held bytes; false when it is not known yet.
  bool FindEnd(std::size_t& End);
  // Whether the held tail can be a whole message, and where it ends.
  bool FindWholeTail(std::size_t& End) const;
  void Deliver(std::size_t End);

  AnsiString FHeld;       // bytes not yet delivered start at FStart
  std::size_t FStart = 0;
  std::size_t FScan = 0;  // the next possible start to look at for the message at FStart
  std::deque<AnsiString> FReady;
};

// What the client does with one framed message, in order: apply a message, or report a request
// it dropped.
struct TServerMessage {
  enum TKind { smApply, smCut, smTooLong };
  TKind Kind = smApply;
  AnsiString Text;    // smApply: the message ("1," + one request, "2," + address, anything else)
  AnsiString Sender;  // smCut, smTooLong: the sender's address, empty when not known
};

// Splits each relayed message into its requests and joins the pieces of a request that the
// server relayed cut, sender by sender, so that every request is applied once and whole.
//
// A relayed message whose requests are all whole gives "1," + each request at once, in order. A
// piece (a message that starts inside a request, or whose last request lacks its "]", or ends in
// a lone lead byte) waits for the address after it, which names its sender: a piece that starts
// inside a request is joined to that sender's pending start, the rest of the message follows it,
// and a last request still lacking its end becomes the sender's pending start. A pending start
// is dropped (smCut) when the sender's next relayed message does not continue it or at GiveUp; a
// piece that continues nothing is dropped the same way; a join longer than
// kMaxJoinedRequestBytes is dropped as smTooLong. Drops of one relay come after its address. A
// relayed message that no address follows (no relay sends that; a peer of another kind may) is
// given to apply as it stands, request by request, for the handler to apply or report.
class TRequestJoiner {
 public:
  // Takes one message of the framer.
  void Take(const AnsiString& Message);
  // Takes the oldest result not yet taken; false when there is none.
  bool Next(TServerMessage& Message);
  // Nothing came for long: every piece still waiting is dropped.
  void GiveUp();
  // Whether a piece waits for its address or for the rest of its request.
  bool HasPending() const { return FAwaitingOrigin || !FPieces.empty(); }

 private:
  using TDrops = std::vector<TServerMessage>;
  void Apply(AnsiString Text);
  // Applies the whole requests of Data in order (its lead piece, if any, is dropped); returns the
  // start of a last request still lacking its end, Data.size() when none.
  std::size_t ApplyWhole(const AnsiString& Data, const AnsiString& Sender, TDrops& Drops);
  // The relayed message waiting for its address is the sender's (Known) or nobody's.
  void Claim(const AnsiString& Sender, bool Known, TDrops& Drops);
  void Flush(TDrops& Drops);

  bool FAwaitingOrigin = false;  // a relayed message came; its address is next
  AnsiString FUnclaimed;         // what of it waits for the address
  bool FUnclaimedLead = false;   // FUnclaimed starts inside a request
  std::map<AnsiString, AnsiString> FPieces;  // sender -> the start of its request
  std::deque<TServerMessage> FOut;
};

// Whether an entry's bracketed text is whole: "[" ... "]", its last character a single-byte "]"
// (a "]" that is the second byte of a double-byte character does not end it).
bool BracketTextIsWhole(std::string_view Text);

}  // namespace korinta
