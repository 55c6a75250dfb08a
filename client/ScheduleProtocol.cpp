#include "client/ScheduleProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korinta {

AnsiString AddEntryRequest(const AnsiString& Entry) { return "1,," + Entry; }

AnsiString DeleteEntryRequest(int Position, const AnsiString& Entry) {
  return "2," + std::to_string(Position) + "," + Entry;
}

bool EntryRequestsFit(const AnsiString& Entry) {
  const std::size_t longestDelete = 2 + kMaxPositionChars + 1 + Entry.size();
  const std::size_t add = 3 + Entry.size();
  return std::max(longestDelete, add) <= kMaxRequestBytes;
}

namespace {

// The first byte of every message.
bool IsKind(char C) { return C == '1' || C == '2'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// A number field of a request (position, date, weekday, week) holds at most this many digits.
constexpr std::size_t kMaxFieldDigits = 10;

enum class THead { Incomplete, Broken, Whole };

// Reads the fields of a relayed request after its leading "1," up to the "[" of its text.
THead ReadRequestHead(const char* B, std::size_t P, std::size_t Limit, std::size_t& Bracket) {
  // One field: an optional sign, MinDigits to kMaxFieldDigits digits, then its comma.
  auto field = [&](std::size_t MinDigits, bool Sign) {
    if (Sign && P < Limit && B[P] == '-') ++P;
    std::size_t digits = 0;
    for (; P < Limit && IsDigit(B[P]); ++P)
      if (++digits > kMaxFieldDigits) return THead::Broken;
    if (P == Limit) return THead::Incomplete;
    if (digits < MinDigits || B[P] != ',') return THead::Broken;
    ++P;
    return THead::Whole;
  };
  // The kind: one digit.
  if (P == Limit) return THead::Incomplete;
  if (!IsDigit(B[P++])) return THead::Broken;
  if (P == Limit) return THead::Incomplete;
  if (B[P++] != ',') return THead::Broken;
  // The position (empty for an add), year, year, month, day, weekday and week.
  const struct {
    std::size_t MinDigits;
    bool Sign;
  } fields[] = {{0, true}, {1, false}, {1, false}, {1, false}, {1, false}, {0, false}, {0, false}};
  for (const auto& f : fields) {
    const THead r = field(f.MinDigits, f.Sign);
    if (r != THead::Whole) return r;
  }
  if (P == Limit) return THead::Incomplete;
  if (B[P] != '[') return THead::Broken;
  Bracket = P;
  return THead::Whole;
}

}  // namespace

void TScheduleFramer::Feed(std::string_view Bytes) {
  if (Bytes.empty()) return;
  FHeld.append(Bytes);
  Frame();
}

bool TScheduleFramer::Next(AnsiString& Message) {
  if (FReady.empty()) return false;
  Message = std::move(FReady.front());
  FReady.pop_front();
  return true;
}

void TScheduleFramer::Flush() {
  std::size_t end;
  while (FindWholeTail(end)) {
    Deliver(end);
    Frame();
  }
}

bool TScheduleFramer::FindWholeTail(std::size_t& End) const {
  if (!HasPending()) return false;
  const char* b = FHeld.data();
  const std::size_t s = FStart;
  const std::size_t size = FHeld.size();
  switch (FPhase) {
    case TPhase::Start:  // a lone "1" or "2": the start of a message still on the way
      return false;
    case TPhase::Request:
      if (FBracket == kNone) return false;
      if (b[size - 1] == ']') {
        End = size;
        return true;
      }
      // "]" and a digit: the digit is the next message's start.
      if (size - 2 > FBracket && IsKind(b[size - 1]) && b[size - 2] == ']') {
        End = size - 1;
        return true;
      }
      return false;
    case TPhase::Origin: {
      // Whole: empty, or four groups of one to three digits. A part of that shape waits; any
      // other address is delivered as it stands.
      End = size;
      std::size_t dots = 0, digits = 0;
      for (std::size_t p = s + 2; p < size; ++p) {
        if (b[p] == '.') {
          if (digits == 0 || ++dots > 3) return true;
          digits = 0;
        } else if (++digits > 3) {
          return true;
        }
      }
      return size == s + 2 || (dots == 3 && digits > 0);
    }
    case TPhase::Garbage:
      End = size;
      return true;
  }
  return false;
}

void TScheduleFramer::Frame() {
  std::size_t end;
  while (FindEnd(end)) Deliver(end);
  if (FStart == 0) return;
  // Only the held tail stays: at most one message's bytes.
  FHeld.erase(0, FStart);
  FScan -= std::min(FScan, FStart);
  if (FBracket != kNone) FBracket -= FStart;
  FStart = 0;
}

void TScheduleFramer::Deliver(std::size_t End) {
  FReady.emplace_back(FHeld, FStart, End - FStart);
  FStart = End;
  FPhase = TPhase::Start;
  FScan = End;
  FBracket = kNone;
}

bool TScheduleFramer::FindEnd(std::size_t& End) {
  const std::size_t s = FStart;
  const std::size_t size = FHeld.size();
  if (s >= size) return false;
  const char* b = FHeld.data();
  // A message ends at most one longest length on: bytes beyond the digit that would follow it
  // decide nothing.
  const std::size_t limit = std::min(size, s + kMaxMessageBytes + 1);
  // No end among the bytes looked at: once they hold more than a longest message, the message
  // is cut at the longest length; before that it waits.
  auto cutOrWait = [&] {
    if (limit < s + kMaxMessageBytes + 1) return false;
    End = s + kMaxMessageBytes;
    return true;
  };
  for (;;) {
    switch (FPhase) {
      case TPhase::Start:
        if (size - s < 2) {
          if (IsKind(b[s])) return false;
          FPhase = TPhase::Garbage;
          FScan = s + 2;
          break;
        }
        FScan = s + 2;
        if (b[s + 1] != ',' || !IsKind(b[s]))
          FPhase = TPhase::Garbage;
        else
          FPhase = b[s] == '1' ? TPhase::Request : TPhase::Origin;
        FBracket = kNone;
        break;

      case TPhase::Request:
        if (FBracket == kNone) {
          // The head is short; it is read again from its start until it is whole.
          std::size_t bracket = kNone;
          const THead head = ReadRequestHead(b, s + 2, limit, bracket);
          if (head == THead::Incomplete) return false;
          if (head == THead::Broken) {
            FPhase = TPhase::Garbage;
            FScan = s + 2;
            break;
          }
          FBracket = bracket;
          FScan = bracket + 1;
        }
        // The text holds no comma: the first one after "[" follows the next message's digit.
        if (FScan < limit) {
          if (const void* hit = std::memchr(b + FScan, ',', limit - FScan)) {
            const std::size_t c = static_cast<const char*>(hit) - b;
            if (IsKind(b[c - 1])) {
              End = c - 1;
              return true;
            }
            FPhase = TPhase::Garbage;
            FScan = c + 1;
            break;
          }
          FScan = limit;
        }
        return cutOrWait();

      case TPhase::Origin: {
        std::size_t p = FScan;
        while (p < limit && (IsDigit(b[p]) || b[p] == '.')) ++p;
        FScan = p;
        if (p == limit) return cutOrWait();
        // The address's last digit before the comma is the next message's kind.
        if (b[p] == ',' && IsKind(b[p - 1])) {
          End = p - 1;
          return true;
        }
        FPhase = TPhase::Garbage;
        FScan = p + 1;
        break;
      }

      case TPhase::Garbage:
        // Runs to the next digit 1 or 2 before a comma; FScan starts two bytes on at least, so
        // the digit is never the message's own first byte.
        while (FScan < limit) {
          const void* hit = std::memchr(b + FScan, ',', limit - FScan);
          if (!hit) {
            FScan = limit;
            break;
          }
          const std::size_t c = static_cast<const char*>(hit) - b;
          if (IsKind(b[c - 1])) {
            End = c - 1;
            return true;
          }
          FScan = c + 1;
        }
        return cutOrWait();
    }
  }
}

int FuzzScheduleFramer(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);
  TScheduleFramer framer;
  AnsiString joined;
  AnsiString message;
  auto take = [&] {
    while (framer.Next(message)) {
      if (message.empty() || message.size() > kMaxMessageBytes) std::abort();
      joined += message;
    }
  };
  // Piece lengths and flushes come from a generator seeded by the input.
  std::uint32_t state = 2166136261u;
  for (unsigned char c : input) state = (state ^ c) * 16777619u;
  std::size_t at = 0;
  while (at < input.size()) {
    state = state * 1664525u + 1013904223u;
    const std::size_t piece = std::min<std::size_t>(input.size() - at, 1 + (state >> 8) % 1100);
    framer.Feed(input.substr(at, piece));
    at += piece;
    take();
    if (framer.PendingSize() > kMaxMessageBytes) std::abort();
    if ((state >> 28) == 0) framer.Flush();
    take();
  }
  framer.Flush();
  take();
  // Only a tail that plainly lacks its end may stay held.
  if (joined != input.substr(0, input.size() - framer.PendingSize())) std::abort();
  return 0;
}

}  // namespace korinta
