#include "client/ScheduleProtocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/Sjis.h"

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

bool IsKind(char C) { return C == '1' || C == '2'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
// A byte of a request head field.
bool IsHeadByte(char C) {
  return C > 0x20 && C < 0x7F && C != ',' && C != '.' && C != '[' && C != ']' && C != '"';
}

enum class TFound { No, Unknown, Yes };

// Whether B[P, Size) starts with a request head of Fields fields (the first a digit), each
// followed by its comma, then "[": Unknown when the bytes end first. Bracket is set to the "[".
TFound HeadAt(const char* B, std::size_t P, std::size_t Size, int Fields, std::size_t& Bracket) {
  if (P >= Size) return TFound::Unknown;
  if (!IsDigit(B[P])) return TFound::No;
  for (int f = 0; f < Fields; ++f) {
    std::size_t length = 0;
    for (; P < Size && IsHeadByte(B[P]); ++P)
      if (++length > kMaxHeadField) return TFound::No;
    if (P == Size) return TFound::Unknown;
    if (B[P] != ',' || (f == 0 && length != 1)) return TFound::No;
    ++P;
  }
  if (P == Size) return TFound::Unknown;
  if (B[P] != '[') return TFound::No;
  Bracket = P;
  return TFound::Yes;
}

// Four dotted groups of one to three digits.
bool IsDottedAddress(const char* B, std::size_t From, std::size_t To) {
  int dots = 0;
  std::size_t digits = 0;
  for (std::size_t p = From; p < To; ++p) {
    if (B[p] == '.') {
      if (digits == 0 || ++dots > 3) return false;
      digits = 0;
    } else if (!IsDigit(B[p]) || ++digits > 3) {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

// The longest run of digits and dots an address with the next message's kind digit can give.
constexpr std::size_t kMaxAddressRun = 16;

TFound StartAt(const char* B, std::size_t T, std::size_t Size, bool EmptyOrigin);

// Whether an address message ends at a known place: "2," + an address followed by the comma of
// the next message (whose kind digit is the address's last digit); "2," alone only right before
// a message that plainly starts. End is set to its end.
TFound OriginAt(const char* B, std::size_t T, std::size_t Size, std::size_t& End) {
  std::size_t e = T + 2;
  while (e < Size && (IsDigit(B[e]) || B[e] == '.'))
    if (++e - (T + 2) > kMaxAddressRun) return TFound::No;
  if (e == Size) return TFound::Unknown;
  if (B[e] != ',' || e == T + 2 || !IsKind(B[e - 1])) return TFound::No;
  End = e - 1;
  if (End > T + 2) return IsDottedAddress(B, T + 2, End) ? TFound::Yes : TFound::No;
  return StartAt(B, End, Size, false);
}

// Whether a message plainly starts at T, judged by its first bytes only (more bytes never change
// the answer): a relayed request head, "2," + one to three digits and a dot, or "2," alone right
// before one of those.
TFound StartAt(const char* B, std::size_t T, std::size_t Size, bool EmptyOrigin) {
  if (T + 1 >= Size) return TFound::Unknown;
  if (!IsKind(B[T]) || B[T + 1] != ',') return TFound::No;
  std::size_t p = T + 2;
  if (B[T] == '1') return HeadAt(B, p, Size, 8, p);
  std::size_t digits = 0;
  for (; p < Size && IsDigit(B[p]); ++p)
    if (++digits > 3) return TFound::No;
  if (p == Size) return TFound::Unknown;
  if (B[p] == '.' && digits > 0) return TFound::Yes;
  if (B[p] == ',' && digits == 1 && EmptyOrigin) return StartAt(B, p - 1, Size, false);
  return TFound::No;
}

// The requests in the bytes after a relayed message's "1," (or a join of them): where each bare
// request head starts.
struct TRequests {
  std::size_t Lead = 0;               // bytes before the first head: the rest of a cut request
  std::vector<std::size_t> Starts;    // each request runs to the next start (or the end)
  std::vector<std::size_t> Brackets;  // its text's "["
  bool TailIsHeadPart = false;        // the last "request" is the start of a head, cut
};

// Whether B[P, Size) is the start of a bare request head that the end of the bytes cut.
bool IsHeadPart(const char* B, std::size_t P, std::size_t Size) {
  std::size_t bracket;
  return P + 1 < Size && HeadAt(B, P, Size, 8, bracket) == TFound::Unknown;
}

// The first bare request head at or after From (at From, or at a digit before a comma), else Size.
std::size_t NextHead(const char* B, std::size_t From, std::size_t Size, std::size_t& Bracket) {
  for (std::size_t c = From + 1; c < Size; ++c) {
    const void* hit = std::memchr(B + c, ',', Size - c);
    if (!hit) break;
    c = static_cast<std::size_t>(static_cast<const char*>(hit) - B);
    if (HeadAt(B, c - 1, Size, 8, Bracket) == TFound::Yes) return c - 1;
  }
  return Size;
}

TRequests FindRequests(std::string_view D) {
  const char* b = D.data();
  const std::size_t size = D.size();
  TRequests r;
  std::size_t bracket = 0;
  std::size_t at = NextHead(b, 0, size, bracket);
  if (at == size) {
    // No whole head: a head cut at its end is the start of a request, anything else a piece.
    if (IsHeadPart(b, 0, size) || (size == 1 && IsDigit(b[0]))) {
      r.Starts.push_back(0);
      r.Brackets.push_back(size);
      r.TailIsHeadPart = true;
    } else {
      r.Lead = size;
    }
    return r;
  }
  r.Lead = at;
  while (at < size) {
    r.Starts.push_back(at);
    r.Brackets.push_back(bracket);
    at = NextHead(b, bracket + 1, size, bracket);
  }
  // A last text that ends in "]" followed by the start of the next head, cut: two requests.
  const std::size_t from = r.Brackets.back() + 1;
  for (std::size_t q = from; q + 1 < size; ++q)
    if (b[q] == ']' && IsHeadPart(b, q + 1, size) &&
        BracketTextIsWhole(D.substr(r.Brackets.back(), q + 1 - r.Brackets.back()))) {
      r.Starts.push_back(q + 1);
      r.Brackets.push_back(size);
      r.TailIsHeadPart = true;
      break;
    }
  return r;
}

// Whether the requests after a relayed message's "1," end in a whole bracketed text (also when
// they are no request of the known shape: the handler then reports them).
bool EndsInWholeText(std::string_view X) {
  const TRequests r = FindRequests(X);
  if (r.TailIsHeadPart) return false;
  const std::size_t bracket = r.Starts.empty() ? X.find('[') : r.Brackets.back();
  return bracket != std::string_view::npos && BracketTextIsWhole(X.substr(bracket));
}

}  // namespace

bool BracketTextIsWhole(std::string_view Text) {
  if (Text.size() < 2 || Text.front() != '[') return false;
  std::size_t p = 1;
  std::size_t last = 0;
  while (p < Text.size()) {
    last = p;
    p += IsSjisLeadByte(static_cast<unsigned char>(Text[p])) ? 2 : 1;
  }
  return p == Text.size() && Text[last] == ']' && last == Text.size() - 1;
}

// ---- TScheduleFramer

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

AnsiString TScheduleFramer::TakeHeld() {
  AnsiString held = FHeld.substr(FStart);
  FHeld.clear();
  FStart = FScan = 0;
  return held;
}

void TScheduleFramer::Frame() {
  std::size_t end;
  while (FindEnd(end)) Deliver(end);
  if (FStart == 0) return;
  // Only the held tail stays: at most one message's bytes.
  FHeld.erase(0, FStart);
  FScan -= std::min(FScan, FStart);
  FStart = 0;
}

void TScheduleFramer::Deliver(std::size_t End) {
  FReady.emplace_back(FHeld, FStart, End - FStart);
  FStart = End;
  FScan = End;
}

bool TScheduleFramer::FindEnd(std::size_t& End) {
  const std::size_t s = FStart;
  const std::size_t size = FHeld.size();
  if (size - s < 2) return false;
  const char* b = FHeld.data();
  if (b[s] == '2' && b[s + 1] == ',') {
    const TFound origin = OriginAt(b, s, size, End);
    if (origin == TFound::Unknown) return false;
    if (origin == TFound::Yes) return true;
  }
  // Anything else runs to the next start, at most one longest message on. A start is a kind
  // digit before a comma: only the commas are looked at.
  const std::size_t last = s + kMaxMessageBytes;  // the last place a start may stand
  const std::size_t stop = std::min(size, last + 2);
  // The next start stands after this message's own "1," or "2,", or after its first byte.
  const std::size_t first = s + (IsKind(b[s]) && b[s + 1] == ',' ? 2 : 1);
  for (std::size_t c = std::max(FScan, first) + 1; c < stop; ++c) {
    const void* hit = std::memchr(b + c, ',', stop - c);
    if (!hit) break;
    c = static_cast<std::size_t>(static_cast<const char*>(hit) - b);
    const TFound start = StartAt(b, c - 1, size, true);
    if (start == TFound::Yes) {
      End = c - 1;
      return true;
    }
    if (start == TFound::Unknown) {
      FScan = c - 1;
      return false;
    }
  }
  if (stop < last + 2) {
    FScan = std::max(FScan, size - 1);
    return false;
  }
  // No start within the longest length: cut there.
  End = last;
  return true;
}

bool TScheduleFramer::FindWholeTail(std::size_t& End) const {
  if (!HasPending()) return false;
  const char* b = FHeld.data();
  const std::size_t s = FStart;
  const std::size_t size = FHeld.size();
  End = size;
  // A lone "1" or "2" is a start still on the way.
  if (size - s < 2) return !IsKind(b[s]);
  if (b[s] == '2' && b[s + 1] == ',') {
    std::size_t e = s + 2;
    while (e < size && (IsDigit(b[e]) || b[e] == '.')) ++e;
    // A whole address, or none; a part of one waits; a run of no address shape is no address.
    if (e == size) return size == s + 2 || IsDottedAddress(b, s + 2, size) || size - (s + 2) > kMaxAddressRun;
  }
  // Up to a start that may still follow (its head not yet whole), else all of it (at most one
  // longest message).
  End = std::min(size, s + kMaxMessageBytes);
  const std::size_t all = End;
  for (std::size_t t = std::max(FScan, s + 1); t + 1 < size && t < all; ++t)
    if (IsKind(b[t]) && b[t + 1] == ',' && StartAt(b, t, size, true) == TFound::Unknown) {
      End = t;
      break;
    }
  if (b[s] != '1' || b[s + 1] != ',') return true;
  // A relayed message: only when it ends in a whole text (a kind digit after its last "]" may
  // start the next message).
  const std::string_view x(b + s + 2, End - s - 2);
  if (EndsInWholeText(x)) return true;
  if (End == size && !x.empty() && IsKind(x.back()) && EndsInWholeText(x.substr(0, x.size() - 1))) {
    --End;
    return true;
  }
  return false;
}

// ---- TRequestJoiner

void TRequestJoiner::Apply(AnsiString Text) {
  TServerMessage m;
  m.Text = std::move(Text);
  FOut.push_back(std::move(m));
}

bool TRequestJoiner::Next(TServerMessage& Message) {
  if (FOut.empty()) return false;
  Message = std::move(FOut.front());
  FOut.pop_front();
  return true;
}

std::size_t TRequestJoiner::ApplyWhole(const AnsiString& Data, const AnsiString& Sender, TDrops& Drops) {
  const TRequests r = FindRequests(Data);
  // What precedes the first request can no longer be joined to anything.
  if (r.Lead > 0) Drops.push_back({TServerMessage::smCut, AnsiString(), Sender});
  for (std::size_t i = 0; i < r.Starts.size(); ++i) {
    const std::size_t begin = r.Starts[i];
    const bool last = i + 1 == r.Starts.size();
    if (last && r.TailIsHeadPart) return begin;
    const std::size_t end = last ? Data.size() : r.Starts[i + 1];
    if (BracketTextIsWhole(std::string_view(Data).substr(r.Brackets[i], end - r.Brackets[i])))
      Apply("1," + Data.substr(begin, end - begin));
    else if (last)
      return begin;
    else
      Drops.push_back({TServerMessage::smCut, AnsiString(), Sender});
  }
  return Data.size();
}

void TRequestJoiner::Claim(const AnsiString& Sender, bool Known, TDrops& Drops) {
  FAwaitingOrigin = false;
  AnsiString data;
  data.swap(FUnclaimed);
  if (!Known) {
    // No address came after it: no relay sent it so. Whatever it holds goes to the handler as it
    // stands (a request of no known shape, cut or short, is reported there).
    const std::size_t lead = FUnclaimedLead ? FindRequests(data).Lead : 0;
    if (lead > 0) Apply("1," + data.substr(0, lead));
    data.erase(0, lead);
    const std::size_t rest = ApplyWhole(data, Sender, Drops);
    if (rest < data.size()) Apply("1," + data.substr(rest));
    return;
  }
  const auto pending = FPieces.find(Sender);
  if (FUnclaimedLead) {
    const std::size_t lead = FindRequests(data).Lead;
    if (pending != FPieces.end()) {
      // The sender's pending start and what continues it.
      AnsiString joined = pending->second + data;
      FPieces.erase(pending);
      if (joined.size() > kMaxJoinedRequestBytes) {
        Drops.push_back({TServerMessage::smTooLong, AnsiString(), Sender});
        data.erase(0, lead);
      } else {
        data = std::move(joined);
      }
    } else if (EndsInWholeText(std::string_view(data).substr(0, lead))) {
      // A request of no known shape: the handler reports it.
      Apply("1," + data.substr(0, lead));
      data.erase(0, lead);
    } else {
      // The rest of a request whose start never came.
      Drops.push_back({TServerMessage::smCut, AnsiString(), Sender});
      data.erase(0, lead);
    }
  } else if (pending != FPieces.end()) {
    // The sender's next message starts anew: its pending start is not continued.
    Drops.push_back({TServerMessage::smCut, AnsiString(), Sender});
    FPieces.erase(pending);
  }
  const AnsiString rest = data.substr(ApplyWhole(data, Sender, Drops));
  if (rest.empty()) return;
  if (rest.size() > kMaxJoinedRequestBytes)
    Drops.push_back({TServerMessage::smTooLong, AnsiString(), Sender});
  else
    FPieces[Sender] = rest;
}

void TRequestJoiner::Flush(TDrops& Drops) {
  for (TServerMessage& d : Drops) FOut.push_back(std::move(d));
  Drops.clear();
}

void TRequestJoiner::Take(const AnsiString& Message) {
  const bool relayed = Message.size() >= 2 && Message[0] == '1' && Message[1] == ',';
  const bool origin = Message.size() >= 2 && Message[0] == '2' && Message[1] == ',';
  TDrops drops;
  if (origin) {
    // The address after a relayed message names its sender. Drops are reported after it, so
    // that the status keeps them.
    const AnsiString sender = Message.substr(2);
    if (FAwaitingOrigin) Claim(sender, true, drops);
    Apply(Message);
    Flush(drops);
    return;
  }
  // The address never came: whose pieces they were is not known.
  if (FAwaitingOrigin) {
    Claim(AnsiString(), false, drops);
    Flush(drops);
  }
  if (!relayed) {
    Apply(Message);
    return;
  }
  FAwaitingOrigin = true;
  FUnclaimed = Message.substr(2);
  FUnclaimedLead = FindRequests(FUnclaimed).Lead > 0;
  // Whole requests at its start are applied at once; the rest waits for the address.
  if (!FUnclaimedLead) {
    FUnclaimed.erase(0, ApplyWhole(FUnclaimed, AnsiString(), drops));
    Flush(drops);
  }
}

void TRequestJoiner::GiveUp() {
  TDrops drops;
  if (FAwaitingOrigin) Claim(AnsiString(), false, drops);
  for (const auto& [sender, piece] : FPieces) drops.push_back({TServerMessage::smCut, AnsiString(), sender});
  FPieces.clear();
  Flush(drops);
}

}  // namespace korinta
