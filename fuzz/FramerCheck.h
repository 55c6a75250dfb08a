#pragma once
// The checks of the framer's fuzz target, also run by the protocol's unit test.
//
// Any bytes (FuzzScheduleFramer's first part): the input's first byte gives the number of control
// bytes after it; each control byte in turn gives the size of the next receive (1 to 64 bytes, or
// 64 to 2080 with bit 6) and, with bit 7, a Flush after it. The rest is the stream. Checked: every
// byte fed comes out exactly once and in order; no message is empty or longer than
// kMaxMessageBytes; the framer never holds more than kMaxHeldBytes and nothing after a Flush;
// without flushes the messages are the same however the stream is cut into receives, and each
// ends where the next message starts, at the longest length or at the end of the stream; the
// joiner applies nothing empty and holds nothing after GiveUp.
//
// A model of the server (the second part, and the unit test's random streams): the input (or a
// seeded generator) chooses honest requests of several senders, how the server's receives cut
// each sender's bytes, the order of the relays, how the client's reads cut the stream and where
// the quiet timer fires (after stalls shorter than kPieceQuiet). The client's stream reader must
// give exactly what the stream's grammar says: every request once, whole, in its sender's order,
// each relay's address after its requests; a request whose first pieces already looked whole is
// applied as far as that, and its rest is reported as cut, once.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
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
using korinta::TServerStream;

// ---- any bytes

struct TCut {
  std::size_t End;  // where the message ends in the stream
  std::size_t Fed;  // bytes fed when it was taken
};

class TChecked {
 public:
  explicit TChecked(std::string_view Stream) : FStream(Stream) {}

  void Feed(std::size_t Bytes) {
    FFramer.Feed(FStream.substr(FFed, Bytes));
    FFed += Bytes;
    Take();
  }
  void Flush() {
    FFramer.Flush();
    Take();
    FUZZ_CHECK(!FFramer.HasPending());
  }
  // The end of the stream: every piece is given up.
  void GiveUp() {
    FJoiner.GiveUp();
    TakeJoined();
    FUZZ_CHECK(!FJoiner.HasPending());
  }
  const std::vector<AnsiString>& Messages() const { return FMessages; }
  const std::vector<TCut>& Cuts() const { return FCuts; }

 private:
  void Take() {
    AnsiString m;
    while (FFramer.Next(m)) {
      FUZZ_CHECK(!m.empty());
      FUZZ_CHECK(m.size() <= kMaxMessageBytes);
      FUZZ_CHECK(FTaken + m.size() <= FFed);
      FUZZ_CHECK(FStream.compare(FTaken, m.size(), m) == 0);
      FTaken += m.size();
      FCuts.push_back({FTaken, FFed});
      FJoiner.Take(m);
      TakeJoined();
      FMessages.push_back(std::move(m));
    }
    FUZZ_CHECK(FFramer.PendingSize() == FFed - FTaken);
    FUZZ_CHECK(FFramer.PendingSize() <= kMaxHeldBytes);
  }
  void TakeJoined() {
    TServerMessage m;
    while (FJoiner.Next(m)) FUZZ_CHECK(m.Kind != TServerMessage::smApply || !m.Text.empty());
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

// Each message ends where the next one starts, at the longest length, or at the end of what was
// fed.
inline void CheckEnds(std::string_view Stream, const std::vector<TCut>& Cuts) {
  std::size_t begin = 0;
  for (const TCut& e : Cuts) {
    const bool atStart = e.End + 1 < e.Fed && IsKind(Stream[e.End]) && Stream[e.End + 1] == ',';
    FUZZ_CHECK(atStart || e.End - begin == kMaxMessageBytes || e.End == e.Fed);
    begin = e.End;
  }
}

inline void CheckAnyBytes(const std::uint8_t* Data, std::size_t Size) {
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

  for (TChecked* run : {&flushed, &cut, &whole}) {
    CheckEnds(stream, run->Cuts());
    run->GiveUp();
  }
}

// ---- the model of the server

// Choices from a seeded generator, or from bytes (then from zeros once they run out: the
// smallest choice, and no chance comes true).
class TChoices {
 public:
  explicit TChoices(std::uint32_t Seed) : FRandom(Seed) {}
  TChoices(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size), FFromBytes(true) {}

  // A number from Low to High.
  std::int64_t Between(std::int64_t Low, std::int64_t High) {
    const std::uint64_t span = static_cast<std::uint64_t>(High - Low) + 1;
    return Low + static_cast<std::int64_t>(Draw(span) % span);
  }
  // True once in N.
  bool Chance(int N) { return Between(1, N) == N; }

 private:
  std::uint64_t Draw(std::uint64_t Span) {
    if (!FFromBytes) return FRandom();
    std::uint64_t v = 0;
    for (std::uint64_t reach = 1; reach < Span; reach <<= 8) v = v << 8 | (FAt < FSize ? FData[FAt++] : 0);
    return v;
  }

  std::mt19937_64 FRandom;
  const std::uint8_t* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FAt = 0;
  bool FFromBytes = false;
};

struct TModelSender {
  AnsiString Address;
  AnsiString Bytes;                   // its requests back to back
  std::vector<std::size_t> Starts;    // where each request starts
  std::vector<std::size_t> Brackets;  // where its text's "[" stands
};

// What one receive of the server held: Sender's bytes From to To.
struct TModelRelay {
  std::size_t Sender;
  std::size_t From, To;
};

struct TModel {
  std::vector<TModelSender> Senders;
  std::vector<TModelRelay> Relays;
  AnsiString Stream;  // what the server sends one client
};

struct TModelOptions {
  int MaxSenders = 6;
  int MaxRequests = 12;
  bool LongTexts = true;  // now and then a text of up to the joined request's bound
  // Only what a store takes as it is: dates of real days, two-digit months and days, real
  // characters, each text opened by a tag of its sender and number, deletes of earlier adds.
  bool StoreSafe = false;
};

// Two-byte characters of real text, among them second bytes "\" and "]" and extension kanji.
inline const std::vector<AnsiString>& RealCharacters() {
  static const std::vector<AnsiString> characters = [] {
    std::vector<AnsiString> v;
    for (const char* hex : {"944e", "8b78", "8e52", "9363", "88ea", "90c4", "835d", "835c", "955c", "945c", "935d",
                            "955d", "8f5c", "fbfc", "fab1", "fa40", "fa5c", "fa5d", "8740", "815d", "815c", "8140",
                            "8143", "8cdf", "914f"}) {
      const unsigned value = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
      v.push_back(AnsiString{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)});
    }
    return v;
  }();
  return characters;
}

// A bracketed text's inside: Latin letters and signs (no comma, no blank), brackets, digits and
// dots, half-width katakana and double-byte characters.
inline AnsiString TextInside(TChoices& C, std::size_t Length, bool Real) {
  AnsiString text;
  while (text.size() < Length) {
    const auto kind = C.Between(0, 9);
    if (kind <= 2) {
      const char ascii = static_cast<char>(C.Between(0x21, 0x7E));
      text += ascii == ',' ? ']' : ascii;
    } else if (kind == 3) {
      text += "]][1.20"[C.Between(0, 6)];
    } else if (kind == 4) {
      text += static_cast<char>(C.Between(0xA1, 0xDF));
    } else if (Real) {
      const auto& real = RealCharacters();
      text += real[static_cast<std::size_t>(C.Between(0, static_cast<std::int64_t>(real.size()) - 1))];
    } else {
      const auto lead = C.Chance(2) ? C.Between(0x81, 0x9F) : C.Between(0xE0, 0xFC);
      auto trail = C.Chance(3) ? C.Between(0x5C, 0x5D) : C.Between(0x40, 0xFB);
      if (trail == 0x7F) ++trail;
      text += static_cast<char>(lead);
      text += static_cast<char>(trail);
    }
  }
  return text;
}

inline AnsiString TwoDigits(std::int64_t N, bool Short) {
  return (N < 10 && !Short ? "0" : "") + std::to_string(N);
}

inline void AddRequest(TChoices& C, const TModelOptions& O, std::size_t Number, TModelSender& S,
                       std::vector<AnsiString>& Added) {
  const bool real = O.StoreSafe;
  const bool remove = C.Chance(3);
  AnsiString entry;
  if (remove && real && !Added.empty() && C.Chance(2)) {
    entry = Added[static_cast<std::size_t>(C.Between(0, static_cast<std::int64_t>(Added.size()) - 1))];
  } else {
    const AnsiString year = std::to_string(C.Between(1990, 2039));
    const AnsiString month = TwoDigits(C.Between(1, 12), !real && C.Chance(6));
    const AnsiString day = TwoDigits(C.Between(1, real ? 28 : 31), !real && C.Chance(6));
    std::size_t length = static_cast<std::size_t>(C.Between(0, 24));
    if (O.LongTexts && C.Chance(10)) length = static_cast<std::size_t>(C.Between(900, 16300));
    const AnsiString tag = real ? std::to_string(Number) + "#" : AnsiString();
    entry = year + "," + year + "," + month + "," + day + ",,,[" + tag + TextInside(C, length, real) + "]";
  }
  AnsiString request;
  if (remove) {
    static const std::int64_t kPositions[] = {-1, 0, 7, 2147483647};
    const std::int64_t position = C.Chance(2) ? kPositions[C.Between(0, 3)] : C.Between(0, 2147483647);
    request = korinta::DeleteEntryRequest(static_cast<int>(position), entry);
  } else {
    request = korinta::AddEntryRequest(entry);
  }
  // No longer than the client joins.
  if (request.size() > korinta::kMaxJoinedRequestBytes) return;
  if (real && !remove) Added.push_back(entry);
  S.Starts.push_back(S.Bytes.size());
  S.Brackets.push_back(S.Bytes.size() + request.find('['));
  S.Bytes += request;
}

// Dotted addresses of one to three digits a group, many of them ending in 1.
inline AnsiString ModelAddress(TChoices& C) {
  AnsiString a;
  for (int g = 0; g < 4; ++g) {
    const auto digits = C.Between(1, 3);
    std::int64_t n = digits == 1 ? C.Between(0, 9) : digits == 2 ? C.Between(10, 99) : C.Between(100, 255);
    static const std::int64_t kEndingInOne[] = {1, 11, 21, 101, 111, 251};
    if (g == 3 && C.Chance(3)) n = kEndingInOne[C.Between(0, 5)];
    a += (g ? "." : "") + std::to_string(n);
  }
  return a;
}

inline TModel MakeModel(TChoices& C, const TModelOptions& O) {
  TModel m;
  const auto senders = C.Between(1, O.MaxSenders);
  for (std::int64_t s = 0; s < senders; ++s) {
    TModelSender sender;
    auto taken = [&](const AnsiString& Address) {
      return std::any_of(m.Senders.begin(), m.Senders.end(), [&](const TModelSender& o) { return o.Address == Address; });
    };
    sender.Address = ModelAddress(C);
    for (int k = 1; taken(sender.Address); ++k) sender.Address = "10." + std::to_string(s) + ".0." + std::to_string(k);
    std::vector<AnsiString> added;
    const auto requests = C.Between(1, O.MaxRequests);
    for (std::int64_t k = 0; k < requests; ++k)
      AddRequest(C, O, static_cast<std::size_t>(s * 1000 + k), sender, added);
    m.Senders.push_back(std::move(sender));
  }
  // Each sender's bytes in the receives the server makes of them: short, long, full, up to a
  // request's end (a client sending one at a time), now and then none at all.
  std::vector<std::vector<TModelRelay>> receives(m.Senders.size());
  for (std::size_t s = 0; s < m.Senders.size(); ++s) {
    const TModelSender& sender = m.Senders[s];
    const std::size_t size = sender.Bytes.size();
    for (std::size_t at = 0; at < size;) {
      std::size_t length;
      if (C.Chance(30)) {
        length = 0;
      } else if (C.Chance(4)) {
        length = korinta::kMaxRequestBytes;
      } else if (C.Chance(3)) {
        length = static_cast<std::size_t>(C.Between(1, 8));
      } else if (C.Chance(3)) {
        const auto next = std::upper_bound(sender.Starts.begin(), sender.Starts.end(), at);
        length = (next == sender.Starts.end() ? size : *next) - at;
      } else {
        length = static_cast<std::size_t>(C.Between(1, korinta::kMaxRequestBytes));
      }
      length = std::min({length, size - at, korinta::kMaxRequestBytes});
      receives[s].push_back({s, at, at + length});
      at += length;
    }
  }
  // The relays of the senders in any order, each sender's in its own.
  std::vector<std::size_t> next(m.Senders.size(), 0);
  std::vector<std::size_t> left;
  for (std::size_t s = 0; s < m.Senders.size(); ++s)
    if (!receives[s].empty()) left.push_back(s);
  while (!left.empty()) {
    const auto i = static_cast<std::size_t>(C.Between(0, static_cast<std::int64_t>(left.size()) - 1));
    const std::size_t s = left[i];
    const TModelRelay& r = receives[s][next[s]++];
    m.Relays.push_back(r);
    m.Stream += "1," + m.Senders[s].Bytes.substr(r.From, r.To - r.From) + "2," + m.Senders[s].Address;
    if (next[s] == receives[s].size()) left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return m;
}

inline bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// What the client must give for the model's stream, in order: "apply " + text, "origin " +
// address, "cut " + address. A request is decided once its text's "]" is followed by the next
// request's whole head, or comes at the end of one of the server's receives; it is applied
// before the address of the relay that decided it. A request whose text looked whole at the end
// of an earlier receive was applied as far as that; its rest is reported after the address of
// the relay that shows it is no head (its first byte, or its second when the first is a digit).
inline std::vector<std::string> Expected(const TModel& M) {
  std::vector<std::vector<std::string>> applies(M.Relays.size()), cuts(M.Relays.size());
  for (std::size_t s = 0; s < M.Senders.size(); ++s) {
    const TModelSender& sender = M.Senders[s];
    std::vector<std::size_t> relays;  // the sender's relays that held bytes
    for (std::size_t j = 0; j < M.Relays.size(); ++j)
      if (M.Relays[j].Sender == s && M.Relays[j].To > M.Relays[j].From) relays.push_back(j);
    auto containing = [&](std::size_t At) {
      for (std::size_t j : relays)
        if (M.Relays[j].From <= At && At < M.Relays[j].To) return j;
      return M.Relays.size();
    };
    auto ending = [&](std::size_t At) {
      for (std::size_t j : relays)
        if (M.Relays[j].To == At) return j;
      return M.Relays.size();
    };
    for (std::size_t k = 0; k < sender.Starts.size(); ++k) {
      const std::size_t begin = sender.Starts[k];
      const std::size_t end = k + 1 < sender.Starts.size() ? sender.Starts[k + 1] : sender.Bytes.size();
      const std::size_t text = sender.Brackets[k];
      std::size_t looked = 0;
      for (std::size_t j : relays) {
        const std::size_t c = M.Relays[j].To;
        if (c > text && c < end && korinta::BracketTextIsWhole(std::string_view(sender.Bytes).substr(text, c - text))) {
          looked = c;
          break;
        }
      }
      if (looked) {
        applies[ending(looked)].push_back("apply 1," + sender.Bytes.substr(begin, looked - begin));
        cuts[containing(IsDigit(sender.Bytes[looked]) ? looked + 1 : looked)].push_back("cut " + sender.Address);
        continue;
      }
      std::size_t decided = ending(end);
      if (decided == M.Relays.size()) decided = containing(sender.Brackets[k + 1]);
      applies[decided].push_back("apply 1," + sender.Bytes.substr(begin, end - begin));
    }
  }
  std::vector<std::string> events;
  for (std::size_t j = 0; j < M.Relays.size(); ++j) {
    events.insert(events.end(), applies[j].begin(), applies[j].end());
    events.push_back("origin 2," + M.Senders[M.Relays[j].Sender].Address);
    events.insert(events.end(), cuts[j].begin(), cuts[j].end());
  }
  return events;
}

inline std::string EventOf(const TServerMessage& M) {
  if (M.Kind == TServerMessage::smCut) return "cut " + M.Sender;
  if (M.Kind == TServerMessage::smTooLong) return "too long " + M.Sender;
  if (M.Text.size() >= 2 && M.Text[0] == '2' && M.Text[1] == ',') return "origin " + M.Text;
  return "apply " + M.Text;
}

// The client's reads of the model's stream, with stalls shorter than the quiet between them and
// the quiet timer firing at random points, then the quiet after the last byte.
inline std::vector<std::string> ReadModel(TChoices& C, const TModel& M) {
  TServerStream reader;
  std::vector<std::string> events;
  auto take = [&] {
    TServerMessage m;
    while (reader.Next(m)) events.push_back(EventOf(m));
  };
  const TServerStream::TClock::time_point start{std::chrono::hours(1)};
  TServerStream::TClock::time_point fed = start;
  const std::string_view stream(M.Stream);
  for (std::size_t at = 0; at < stream.size();) {
    const auto length = static_cast<std::size_t>(C.Chance(3) ? C.Between(1, 3) : C.Between(1, 1024));
    reader.Feed(stream.substr(at, length), fed);
    at += std::min(length, stream.size() - at);
    take();
    // A stall shorter than the quiet, the timer firing in it.
    std::int64_t stall = 0;
    while (C.Chance(3)) {
      stall = C.Chance(4) ? 999 : C.Between(stall, 999);
      reader.Quiet(fed + std::chrono::milliseconds(stall));
      take();
    }
    fed += std::chrono::milliseconds(std::min<std::int64_t>(999, stall + C.Between(0, 2)));
  }
  TServerStream::TClock::time_point now = fed;
  now += korinta::kPieceQuiet;
  reader.Quiet(now);
  take();
  FUZZ_CHECK(!reader.HasPending());
  return events;
}

}  // namespace framercheck

// The whole check of one input; 0, or the program aborts.
inline int FuzzScheduleFramer(const std::uint8_t* Data, std::size_t Size) {
  using namespace framercheck;
  if (Size == 0) return 0;
  CheckAnyBytes(Data, Size);
  // The same bytes choose a stream of the server.
  TChoices choices(Data, Size);
  const TModel model = MakeModel(choices, {4, 8, false, false});
  FUZZ_CHECK(ReadModel(choices, model) == Expected(model));
  return 0;
}
