#pragma once
// The schedule protocol as the client speaks it: the request texts it sends, and the reading of
// the byte stream the server sends back into whole requests, each credited to its sender.
//
// Requests (client to server): "1,," + entry (add) and "2," + position + "," + entry (delete).
// The server takes each receive of at most 1024 bytes as it comes and sends to every client
// "1," + those bytes, then "2," + the sender's dotted address. Nothing delimits messages on the
// wire: the stream's own grammar does.
#include <chrono>
#include <cstddef>
#include <cstdint>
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

// A request head: kind, position, year, year, month, day, weekday and week, each of at most
// kMaxHeadField bytes (the kind exactly one digit) and its comma, then "[".
inline constexpr std::size_t kMaxHeadField = 11;
// How far past a possible message start the framer may have to look to know whether one starts.
inline constexpr std::size_t kStartLookahead = 128;
// The most the framer holds for one message still on the way.
inline constexpr std::size_t kMaxHeldBytes = kMaxMessageBytes + kStartLookahead;
// The longest request the client joins from the pieces of one sender.
inline constexpr std::size_t kMaxJoinedRequestBytes = 16 * 1024;
// The most senders whose pieces wait for their rest at once.
inline constexpr std::size_t kMaxPendingSenders = 64;
// Nothing received for this long: what is held is taken as it stands, pieces are given up.
inline constexpr std::chrono::milliseconds kPieceQuiet{1000};

// Cuts the server's stream into its messages, each delivered once and whole, however the
// receives split or join them.
//
// The stream is ("1," + R + "2," + A) repeated: R is what one receive of the server held (0 to
// 1024 bytes of one sender, cut anywhere), A the sender's address, four dotted groups of one to
// three digits. Inside R a "2," is followed by digits and a comma, a comma, "[" or R's end, never
// by digits and a dot: so "2," + one to three digits + "." ends R. A "2," right before "1," and a
// whole relayed head ends it too (an empty address: the server could not read the sender's).
// A ends where the next message's "1," starts: the digit before that comma is the next
// message's, not A's. So an address at the end of what has come is delivered only once the next
// bytes, or Flush, show where it ends.
//
// Bytes that fit no reading (a message starting with neither "1," nor "2,", a relayed message
// that no address ends within 1024 bytes, an address of no dotted shape) run to the next place
// where a message plainly starts: "1," + a relayed head, or "2," + digits and a dot, or the
// longest message length. Every byte fed comes out in exactly one message, in order.
class TScheduleFramer {
 public:
  // Takes the bytes of one receive (any number, also none).
  void Feed(std::string_view Bytes);
  // Takes the oldest complete message not yet taken; false when there is none. Messages are
  // queued in the framer, so a handler that runs a nested loop (a message box) and feeds and
  // takes again from there keeps the order.
  bool Next(AnsiString& Message);
  // Nothing more is coming for now: everything held is delivered as it stands (a relayed message
  // before an address cut short, the address itself, bytes of no message).
  void Flush();
  // Whether bytes wait for the bytes after them (or for Flush).
  bool HasPending() const { return FHeld.size() > FStart; }
  // Bytes held: never more than kMaxHeldBytes.
  std::size_t PendingSize() const { return FHeld.size() - FStart; }

 private:
  void Frame(bool Final);
  // The end of the message at FStart; false when the held bytes do not tell yet (never when
  // Final).
  bool FindEnd(std::size_t& End, bool Final);
  bool FindRelayEnd(std::size_t& End, bool Final);
  // Bytes of no message: up to the next plain start.
  bool FindGarbageEnd(std::size_t& End, bool Final) const;
  void Deliver(std::size_t End);

  AnsiString FHeld;       // bytes not yet delivered start at FStart
  std::size_t FStart = 0;
  std::size_t FScan = 0;  // where the search for the end of a relayed message goes on
  std::deque<AnsiString> FReady;
};

// What the client does with one message, in order: apply it, or report a request it dropped.
struct TServerMessage {
  enum TKind { smApply, smCut, smTooLong };
  TKind Kind = smApply;
  AnsiString Text;    // smApply: "1," + one request, "2," + address, or anything else as it came
  AnsiString Sender;  // smCut, smTooLong: the sender's address
};

// Joins the relayed pieces of each sender into its requests and splits them, so that every
// request is applied once and whole, in its sender's order.
//
// Per sender, the relayed messages' bytes in order are that sender's byte stream: requests back
// to back. A request ends at a "]" right before the next request head, or at a "]" at the end of
// the sender's bytes so far whose text is whole: that one is applied at once, and a rest coming
// later is dropped as cut. A head cut at the end waits for the sender's next bytes. A relayed
// message is credited to the address that follows it; its requests are applied at once when no
// sender's piece waits (the address is not needed then), else once the address has come.
//
// Dropped and reported (smCut, after the address): the rest of a request whose start was applied
// or never came, a piece its sender's next message does not continue (that message starts with
// a whole head), a piece still waiting at GiveUp, the oldest piece when kMaxPendingSenders wait;
// smTooLong: a request longer than kMaxJoinedRequestBytes. A relayed message that no address
// follows (no relay sends that; a peer of another kind may) is applied as it stands, request by
// request, for the handler to apply or report; so is a rest that starts like a request (a digit
// and a comma: a request of no known shape).
class TRequestJoiner {
 public:
  // Takes one message of the framer.
  void Take(const AnsiString& Message);
  // Takes the oldest result not yet taken; false when there is none.
  bool Next(TServerMessage& Message);
  // Nothing came for long: every piece still waiting is applied as far as it is whole, and the
  // rest dropped.
  void GiveUp();
  // Whether a relayed message waits for its address or a piece for the rest of its request.
  bool HasPending() const { return FAwaitingOrigin || !FPieces.empty(); }
  // Senders whose pieces wait.
  std::size_t PendingSenders() const { return FPieces.size(); }

 private:
  static constexpr std::size_t npos = AnsiString::npos;
  // A sender's bytes not yet applied.
  struct TPiece {
    AnsiString Bytes;           // from the start of the undecided request
    std::size_t Bracket = npos;  // its text's "[", npos while its head is not whole
    std::size_t Scan = 0;       // where the walk through its text goes on
    bool InRest = false;        // Bytes are the rest of a dropped request, already reported
    std::uint64_t Touched = 0;
    bool Empty() const { return Bytes.empty() && !InRest; }
  };
  using TDrops = std::vector<TServerMessage>;

  void Apply(AnsiString Text);
  // Appends More to the sender's bytes and applies every request they complete. AsItStands: no
  // address names the sender; what is not whole goes to the handler as well.
  void Split(TPiece& Piece, std::string_view More, bool AsItStands, const AnsiString& Sender, TDrops& Drops);
  // Bytes at a request start that hold no head.
  void Rest(TPiece& Piece, bool AsItStands, const AnsiString& Sender, TDrops& Drops);
  // The sender's piece will not be continued: what of it is whole is applied, the rest dropped.
  void Settle(TPiece& Piece, const AnsiString& Sender, TDrops& Drops);
  // The relayed message waiting for its address is the sender's.
  void Claim(const AnsiString& Sender, TDrops& Drops);
  // No address came after it: applied as it stands.
  void Unclaimed();
  void Keep(const AnsiString& Sender, TPiece Piece, TDrops& Drops);
  void Flush(TDrops& Drops);

  bool FAwaitingOrigin = false;  // a relayed message came; its address is next
  AnsiString FUnclaimed;         // its bytes, when not split yet
  bool FSplitEarly = false;      // it was split at once; FEarly holds what it left
  TPiece FEarly;
  std::map<AnsiString, TPiece> FPieces;  // sender -> its bytes not yet applied
  std::uint64_t FTouch = 0;
  std::deque<TServerMessage> FOut;
};

// The server's stream as the client reads it: framed, joined sender by sender, and given up
// after kPieceQuiet without a byte.
class TServerStream {
 public:
  using TClock = std::chrono::steady_clock;
  // The bytes of one receive at Now.
  void Feed(std::string_view Bytes, TClock::time_point Now);
  // The quiet timer fired at Now: once nothing came for kPieceQuiet, everything held is taken as
  // it stands and every piece is given up.
  void Quiet(TClock::time_point Now);
  // The oldest result not yet taken; false when there is none.
  bool Next(TServerMessage& Message) { return FJoiner.Next(Message); }
  // Whether anything waits for more bytes or for the quiet.
  bool HasPending() const { return FFramer.HasPending() || FJoiner.HasPending(); }
  // How long after Now the quiet is due.
  TClock::duration QuietLeft(TClock::time_point Now) const;
  const TRequestJoiner& Joiner() const { return FJoiner; }

 private:
  void Pass();

  TScheduleFramer FFramer;
  TRequestJoiner FJoiner;
  TClock::time_point FLastBytes{};
};

// Whether an entry's bracketed text is whole: "[" ... "]", its last character a single-byte "]"
// (a "]" that is the second byte of a double-byte character does not end it).
bool BracketTextIsWhole(std::string_view Text);

}  // namespace korinta
