#pragma once
// The checks of the framer's fuzz target, also run by the framer's unit test: the client's framer
// of the server's stream and the joiner after it. The input's first byte gives the number of
// control bytes after it; each control byte in turn gives the size of the next receive (1 to 64
// bytes, or 64 to 2080 with bit 6) and, with bit 7, a Flush after it. The rest is the stream.
//
// Checked: every byte fed comes out exactly once and in order (what was taken plus the held tail
// is what was fed, after every step); no message is empty or longer than kMaxMessageBytes; the
// held tail never exceeds kMaxHeldBytes; a second Flush delivers nothing; a tail left by Flush
// starts like a message. Without flushes, the messages are the same however the stream is cut
// into receives, and each one ends at a message start ("1," or "2,"), at the longest length, or
// (the last ones, at the final Flush) at the end of the stream. Every relayed request the joiner
// gives to apply when an address came ends in a whole bracketed text, and nothing stays pending
// after GiveUp.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "client/ScheduleProtocol.h"
#include "fuzz/support/FuzzSupport.h"

namespace framercheck {

using korinta::kMaxHeldBytes;
using korinta::kMaxMessageBytes;
using korinta::TRequestJoiner;
using korinta::TScheduleFramer;
using korinta::TServerMessage;

struct TCut {
  std::size_t End;  // where the message ends in the stream
  std::size_t Fed;  // bytes fed when it was taken
  bool AtFlush;     // taken after a Flush
};

class TChecked {
 public:
  explicit TChecked(std::string_view Stream) : FStream(Stream) {}

  void Feed(std::size_t Bytes) {
    FFramer.Feed(FStream.substr(FFed, Bytes));
    FFed += Bytes;
    Take(false);
  }
  void Flush() {
    FFramer.Flush();
    Take(true);
    // Everything that could be delivered was.
    FFramer.Flush();
    AnsiString more;
    FUZZ_CHECK(!FFramer.Next(more));
    // What stays held plainly lacks its end: a message start, not garbage.
    if (FFramer.HasPending()) {
      const std::string_view tail = FStream.substr(FTaken, FFed - FTaken);
      FUZZ_CHECK(tail[0] == '1' || tail[0] == '2');
      FUZZ_CHECK(tail.size() == 1 || tail[1] == ',');
    }
  }
  // The end of the stream: the held tail and every piece are given up.
  void GiveUp() {
    const AnsiString held = FFramer.TakeHeld();
    FUZZ_CHECK(held.size() == FFed - FTaken);
    FUZZ_CHECK(!FFramer.HasPending());
    if (!held.empty()) FJoiner.Take(held);
    FJoiner.GiveUp();
    TakeJoined();
    FUZZ_CHECK(!FJoiner.HasPending());
  }
  const std::vector<AnsiString>& Messages() const { return FMessages; }
  const std::vector<TCut>& Cuts() const { return FCuts; }

 private:
  void Take(bool AtFlush) {
    AnsiString m;
    while (FFramer.Next(m)) {
      FUZZ_CHECK(!m.empty());
      FUZZ_CHECK(m.size() <= kMaxMessageBytes);
      FUZZ_CHECK(FTaken + m.size() <= FFed);
      FUZZ_CHECK(FStream.compare(FTaken, m.size(), m) == 0);
      FTaken += m.size();
      FCuts.push_back({FTaken, FFed, AtFlush});
      FJoiner.Take(m);
      TakeJoined(m.size() >= 2 && m[0] == '2' && m[1] == ',');
      FMessages.push_back(std::move(m));
    }
    FUZZ_CHECK(FFramer.PendingSize() == FFed - FTaken);
    FUZZ_CHECK(FFramer.HasPending() == (FFed > FTaken));
    FUZZ_CHECK(FFramer.PendingSize() <= kMaxHeldBytes);
  }
  // Joined requests (those an address claimed) always end in their "]"; a relayed message no
  // address followed goes to the handler as it stands.
  void TakeJoined(bool AfterAddress = false) {
    TServerMessage m;
    while (FJoiner.Next(m)) {
      if (m.Kind != TServerMessage::smApply) continue;
      FUZZ_CHECK(!m.Text.empty());
      if (!AfterAddress || m.Text.size() < 2 || m.Text[0] != '1' || m.Text[1] != ',') continue;
      // A relayed request: never applied without its closing "]".
      const std::string_view request = std::string_view(m.Text).substr(2);
      const std::size_t bracket = request.find('[');
      FUZZ_CHECK(bracket != std::string_view::npos);
      FUZZ_CHECK(korinta::BracketTextIsWhole(request.substr(bracket)));
    }
  }

  std::string_view FStream;
  TScheduleFramer FFramer;
  TRequestJoiner FJoiner;
  std::size_t FFed = 0;
  std::size_t FTaken = 0;
  std::vector<AnsiString> FMessages;
  std::vector<TCut> FCuts;
};

inline std::size_t PieceSize(std::uint8_t Control) {
  const std::size_t low = Control & 0x3F;
  return (Control & 0x40) ? 64 + low * 32 : 1 + low;
}

inline bool IsKind(char C) { return C == '1' || C == '2'; }

// Each message ends where the next one starts, at the longest length, or at a Flush at the end of
// what was fed (or just before a kind digit that ends it, or a start still on the way).
inline void CheckEnds(std::string_view Stream, const std::vector<TCut>& Cuts) {
  std::size_t begin = 0;
  for (const TCut& e : Cuts) {
    const bool atStart = e.End + 1 < e.Fed && IsKind(Stream[e.End]) && Stream[e.End + 1] == ',';
    const bool atEnd = e.End == e.Fed || (e.End + 1 == e.Fed && IsKind(Stream[e.End]));
    FUZZ_CHECK(atStart || e.End - begin == kMaxMessageBytes || (e.AtFlush && atEnd));
    begin = e.End;
  }
}

}  // namespace framercheck

// The whole check of one input; 0, or the program aborts.
inline int FuzzScheduleFramer(const std::uint8_t* Data, std::size_t Size) {
  using namespace framercheck;
  if (Size == 0) return 0;
  const std::size_t controls = std::min<std::size_t>(Data[0] % 32, Size - 1);
  const std::uint8_t* control = Data + 1;
  const std::string_view stream(reinterpret_cast<const char*>(Data + 1 + controls), Size - 1 - controls);

  // In the chosen receives, with the chosen flushes.
  TChecked flushed(stream);
  // In the same receives, flushed only at the end.
  TChecked cut(stream);
  for (std::size_t at = 0, i = 0; at < stream.size(); ++i) {
    const std::uint8_t c = controls ? control[i % controls] : 0;
    const std::size_t piece = controls ? std::min(PieceSize(c), stream.size() - at) : stream.size();
    flushed.Feed(piece);
    cut.Feed(piece);
    if (c & 0x80) flushed.Flush();
    at += piece;
  }
  flushed.Flush();
  cut.Flush();

  // In one receive.
  TChecked whole(stream);
  whole.Feed(stream.size());
  whole.Flush();
  FUZZ_CHECK(cut.Messages() == whole.Messages());

  for (const TChecked* run : {&flushed, &cut, &whole}) CheckEnds(stream, run->Cuts());
  for (TChecked* run : {&flushed, &cut, &whole}) run->GiveUp();
  return 0;
}
