#pragma once
// The schedule protocol as the client speaks it: the request texts it sends and the framing of
// the byte stream the server sends back into whole messages.
//
// Requests (client to server): "1,," + entry (add) and "2," + position + "," + entry (delete).
// The server takes each receive of at most 1024 bytes as one request and sends to every client
// "1," + request, then "2," + the sender's dotted address. Nothing delimits messages on the wire.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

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

// Cuts the bytes of successive receives into the server's messages, each delivered once and
// whole, however the receives split or join them.
//
// Every message starts with "1," or "2," (a digit 1 or 2 followed by a comma); a message ends
// where the next one starts:
// - "1," + a request of the shape: a kind digit, a position (digits with an optional sign, or
//   empty), year, year, month and day (digits), weekday and week (digits or empty), each field
//   of at most 10 digits followed by its comma, then a text that begins with "[". The text holds
//   no comma, so the first comma after its "[" is the comma of the next message's start, and the
//   message ends just before that start's digit.
// - "2," + an address of digits and dots: the address runs up to the first comma; its last
//   digit before that comma is the next message's start. Any other byte after the address
//   makes the message garbage.
// - Anything else (a request that breaks that shape, bytes that start no message) is garbage:
//   it runs to the next digit 1 or 2 that stands before a comma, at the earliest one byte on.
//   Every message start is one, so garbage never swallows a well-formed message after it; it
//   is delivered as it stands for the handler to report.
// No message is longer than kMaxMessageBytes: a held tail that grows past that length without
// its end is delivered cut there. Every byte fed comes out in exactly one message, in order.
//
// The end of the last message in the buffer is known only from the bytes that follow it; until
// then it is held (HasPending). The owner calls Flush after a short quiet to deliver it when it
// can be whole: a request whose text ends in "]" (a digit after that "]" stays held as the next
// start), an address of four groups of digits or none, or bytes already known to be garbage.
// A tail that plainly lacks its end (a lone "1" or "2", a request before its closing "]", a part
// of an address) stays held for the bytes still on the way rather than being applied cut; it is
// bounded like every message.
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
  // Bytes held for the tail: never more than kMaxMessageBytes.
  std::size_t PendingSize() const { return FHeld.size() - FStart; }

 private:
  enum class TPhase { Start, Request, Origin, Garbage };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  void Frame();
  // Finds the end of the message at FStart within the held bytes; false when it is not known yet.
  bool FindEnd(std::size_t& End);
  // Whether the held tail can be a whole message, and where it ends.
  bool FindWholeTail(std::size_t& End) const;
  void Deliver(std::size_t End);

  AnsiString FHeld;              // bytes not yet delivered start at FStart
  std::size_t FStart = 0;
  TPhase FPhase = TPhase::Start;
  std::size_t FScan = 0;         // next byte to look at for the message at FStart
  std::size_t FBracket = kNone;  // where the text of a request begins, once found
  std::deque<AnsiString> FReady;
};

// Feeds Data to a framer in pieces chosen from Data itself, with flushes between some of them,
// and checks that the messages and the held tail give back every byte in order, that no message
// is empty and that neither a message nor the tail is longer than kMaxMessageBytes; aborts when
// they don't. Returns 0. Shaped for a fuzzing driver.
int FuzzScheduleFramer(const std::uint8_t* Data, std::size_t Size);

}  // namespace korinta
