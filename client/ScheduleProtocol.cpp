#include "client/ScheduleProtocol.h"

#include <algorithm>
#include <cstring>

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

// Whether B[P, Size) starts with a request head of Fields fields (the first one digit), each
// followed by its comma, then "[". No as soon as a byte rules it out; Unknown only when the bytes
// end before that. Bracket is set to the "[".
TFound HeadAt(const char* B, std::size_t P, std::size_t Size, int Fields, std::size_t& Bracket) {
  if (P >= Size) return TFound::Unknown;
  if (!IsDigit(B[P])) return TFound::No;
  if (++P == Size) return TFound::Unknown;
  if (B[P++] != ',') return TFound::No;
  for (int f = 1; f < Fields; ++f) {
    for (std::size_t length = 0; P < Size && IsHeadByte(B[P]); ++P)
      if (++length > kMaxHeadField) return TFound::No;
    if (P == Size) return TFound::Unknown;
    if (B[P++] != ',') return TFound::No;
  }
  if (P == Size) return TFound::Unknown;
  if (B[P] != '[') return TFound::No;
  Bracket = P;
  return TFound::Yes;
}

// A bare request head (kind to week, then "[") at P.
constexpr int kHeadFields = 8;
TFound RequestHeadAt(std::string_view B, std::size_t P = 0) {
  std::size_t bracket;
  return HeadAt(B.data(), P, B.size(), kHeadFields, bracket);
}

// Whether "2," at T ends a relayed message: one to three digits and a dot follow (an address), or
// "1," and a whole relayed head (an empty address before the next relayed message).
TFound AddressStartAt(const char* B, std::size_t T, std::size_t Size) {
  std::size_t p = T + 2;
  std::size_t digits = 0;
  for (; p < Size && IsDigit(B[p]); ++p)
    if (++digits > 3) return TFound::No;
  if (p == Size) return TFound::Unknown;
  if (B[p] == '.') return digits > 0 ? TFound::Yes : TFound::No;
  if (B[p] != ',' || digits != 1 || B[T + 2] != '1') return TFound::No;
  std::size_t bracket;
  return HeadAt(B, p + 1, Size, kHeadFields, bracket);
}

// Whether a message plainly starts at T, judged by its first bytes only: "1," + a relayed head,
// or "2," where a relayed message would end.
TFound StartAt(const char* B, std::size_t T, std::size_t Size) {
  if (T + 1 >= Size) return TFound::Unknown;
  if (!IsKind(B[T]) || B[T + 1] != ',') return TFound::No;
  if (B[T] == '2') return AddressStartAt(B, T, Size);
  std::size_t bracket;
  return HeadAt(B, T + 2, Size, kHeadFields, bracket);
}

// The end of the address message at S ("2," + address): where the next message's kind digit
// stands after the address's last group, or right after "2," before "1," and a relayed head.
// No once the bytes can be no address followed by a message; at the end of the bytes Unknown,
// or (Final) the address runs to the end.
TFound AddressEnd(const char* B, std::size_t S, std::size_t Size, bool Final, std::size_t& End) {
  if (S + 3 < Size && B[S + 2] == '1' && B[S + 3] == ',') {
    std::size_t bracket;
    const TFound empty = HeadAt(B, S + 4, Size, kHeadFields, bracket);
    if (empty == TFound::Yes) {
      End = S + 2;
      return TFound::Yes;
    }
    if (empty == TFound::Unknown && !Final) return TFound::Unknown;
  }
  // Four groups; a fourth digit in the last one can only be the next message's kind.
  int groups = 1;
  int digits = 0;
  for (std::size_t e = S + 2; e < Size; ++e) {
    const char c = B[e];
    if (IsDigit(c)) {
      if (++digits > 4 || (digits == 4 && groups < 4)) return TFound::No;
    } else if (c == '.') {
      if (digits == 0 || digits == 4 || ++groups > 4) return TFound::No;
      digits = 0;
    } else if (c == ',' && groups == 4 && digits >= 2 && IsKind(B[e - 1])) {
      End = e - 1;
      return TFound::Yes;
    } else {
      return TFound::No;
    }
  }
  if (!Final) return TFound::Unknown;
  End = Size;
  return TFound::Yes;
}

// The place of an address cut short at the end of the bytes: the last "2," after From followed
// only by digits and dots, npos when none.
std::size_t TrailingAddress(const char* B, std::size_t From, std::size_t Size) {
  // Four groups of three digits, their dots and the next message's kind.
  constexpr std::size_t kLongestRun = 16;
  std::size_t t = Size;
  while (t > From && Size - t < kLongestRun && (IsDigit(B[t - 1]) || B[t - 1] == '.')) --t;
  if (t >= From + 2 && B[t - 1] == ',' && B[t - 2] == '2') return t - 2;
  return AnsiString::npos;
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
  Frame(false);
}

bool TScheduleFramer::Next(AnsiString& Message) {
  if (FReady.empty()) return false;
  Message = std::move(FReady.front());
  FReady.pop_front();
  return true;
}

void TScheduleFramer::Flush() { Frame(true); }

void TScheduleFramer::Frame(bool Final) {
  std::size_t end;
  while (FindEnd(end, Final)) Deliver(end);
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

bool TScheduleFramer::FindEnd(std::size_t& End, bool Final) {
  const std::size_t s = FStart;
  const std::size_t size = FHeld.size();
  if (size == s) return false;
  const char* b = FHeld.data();
  if (size - s == 1) {
    End = size;
    return Final;
  }
  if (b[s] == '1' && b[s + 1] == ',') return FindRelayEnd(End, Final);
  if (b[s] == '2' && b[s + 1] == ',') {
    const TFound address = AddressEnd(b, s, size, Final, End);
    if (address != TFound::No) return address == TFound::Yes;
  }
  return FindGarbageEnd(End, Final);
}

bool TScheduleFramer::FindRelayEnd(std::size_t& End, bool Final) {
  const char* b = FHeld.data();
  const std::size_t size = FHeld.size();
  const std::size_t request = FStart + 2;
  // The address starts at most one longest request on; its "2," is found by its comma.
  const std::size_t last = request + kMaxRequestBytes;
  const std::size_t stop = std::min(size, last + 2);
  for (std::size_t c = std::max(FScan, request) + 1; c < stop; ++c) {
    const void* hit = std::memchr(b + c, ',', stop - c);
    if (!hit) break;
    c = static_cast<std::size_t>(static_cast<const char*>(hit) - b);
    if (b[c - 1] != '2') continue;
    const TFound address = AddressStartAt(b, c - 1, size);
    if (address == TFound::Yes) {
      End = c - 1;
      return true;
    }
    if (address == TFound::Unknown && !Final) {
      FScan = c - 1;
      return false;
    }
  }
  // No address within the longest request: no relayed message of the server.
  if (stop == last + 2 || Final) return FindGarbageEnd(End, Final);
  FScan = std::max(FScan, size - 1);
  return false;
}

bool TScheduleFramer::FindGarbageEnd(std::size_t& End, bool Final) const {
  const char* b = FHeld.data();
  const std::size_t s = FStart;
  const std::size_t size = FHeld.size();
  // The next start stands after this message's own "1," or "2,", or after its first byte.
  const std::size_t first = s + (size - s >= 2 && IsKind(b[s]) && b[s + 1] == ',' ? 2 : 1);
  const std::size_t last = s + kMaxMessageBytes;  // the last place a start may stand
  const std::size_t stop = std::min(size, last + 2);
  for (std::size_t c = first + 1; c < stop; ++c) {
    const void* hit = std::memchr(b + c, ',', stop - c);
    if (!hit) break;
    c = static_cast<std::size_t>(static_cast<const char*>(hit) - b);
    const TFound start = StartAt(b, c - 1, size);
    if (start == TFound::Yes) {
      End = c - 1;
      return true;
    }
    if (start == TFound::Unknown && !Final) return false;
  }
  if (stop == last + 2) {
    // No start within the longest length: cut there.
    End = last;
    return true;
  }
  if (!Final) return false;
  // An address cut short at the end is a message of its own.
  const std::size_t address = TrailingAddress(b, first, size);
  End = address == AnsiString::npos ? std::min(size, last) : address;
  return true;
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

void TRequestJoiner::Flush(TDrops& Drops) {
  for (TServerMessage& d : Drops) FOut.push_back(std::move(d));
  Drops.clear();
}

void TRequestJoiner::Split(TPiece& Piece, std::string_view More, bool AsItStands, const AnsiString& Sender,
                           TDrops& Drops) {
  Piece.Bytes.append(More);
  for (;;) {
    const char* b = Piece.Bytes.data();
    const std::size_t size = Piece.Bytes.size();
    if (Piece.InRest) {
      // The rest runs to a "]" before the next head.
      std::size_t q = Piece.Scan;
      TFound head = TFound::No;
      for (; q < size && head == TFound::No; ++q)
        if (b[q] == ']') head = RequestHeadAt(Piece.Bytes, q + 1);
      if (head == TFound::Yes) {
        Piece.Bytes.erase(0, q);
        Piece.InRest = false;
        Piece.Scan = 0;
        continue;
      }
      // A "]" that the next bytes decide on stays.
      Piece.Bytes.erase(0, head == TFound::Unknown ? q - 1 : size);
      Piece.Scan = 0;
      return;
    }
    if (size == 0) return;
    if (Piece.Bracket == npos) {
      std::size_t bracket;
      const TFound head = HeadAt(b, 0, size, kHeadFields, bracket);
      if (head == TFound::No) {
        Rest(Piece, AsItStands, Sender, Drops);
        continue;
      }
      if (head == TFound::Unknown) break;
      Piece.Bracket = bracket;
      Piece.Scan = bracket + 1;
    }
    // Through the text, character by character, to a "]" that ends it.
    std::size_t p = Piece.Scan;
    std::size_t end = npos;
    for (; p < size && p < kMaxJoinedRequestBytes; ++p) {
      const unsigned char c = static_cast<unsigned char>(b[p]);
      if (IsSjisLeadByte(c)) {
        if (p + 1 == size) break;
        ++p;
      } else if (c == ']') {
        // At the end of the bytes so far it looks whole.
        const TFound head = p + 1 == size ? TFound::Yes : RequestHeadAt(Piece.Bytes, p + 1);
        if (head == TFound::Yes) end = p + 1;
        if (head != TFound::No) break;
      }
    }
    if (end != npos) {
      Apply("1," + Piece.Bytes.substr(0, end));
      Piece.Bytes.erase(0, end);
      Piece.Bracket = npos;
      Piece.Scan = 0;
      continue;
    }
    if (p >= kMaxJoinedRequestBytes) {
      Drops.push_back({TServerMessage::smTooLong, AnsiString(), Sender});
      Piece.Bytes.erase(0, p);
      Piece.Bracket = npos;
      Piece.InRest = true;
      Piece.Scan = 0;
      continue;
    }
    Piece.Scan = p;
    break;
  }
  if (AsItStands && !Piece.Bytes.empty()) {
    Apply("1," + Piece.Bytes);
    Piece = TPiece();
  }
}

void TRequestJoiner::Rest(TPiece& Piece, bool AsItStands, const AnsiString& Sender, TDrops& Drops) {
  const AnsiString& b = Piece.Bytes;
  // A digit and a comma: a request of no known shape, which the handler reports.
  if (AsItStands || (b.size() >= 2 && IsDigit(b[0]) && b[1] == ',')) {
    std::size_t end = b.size();
    for (std::size_t q = 0; q < b.size(); ++q)
      if (b[q] == ']' && RequestHeadAt(b, q + 1) == TFound::Yes) {
        end = q + 1;
        break;
      }
    Apply("1," + b.substr(0, end));
    Piece.Bytes.erase(0, end);
    return;
  }
  Drops.push_back({TServerMessage::smCut, AnsiString(), Sender});
  Piece.InRest = true;
  Piece.Scan = 0;
}

void TRequestJoiner::Settle(TPiece& Piece, const AnsiString& Sender, TDrops& Drops) {
  if (!Piece.InRest && !Piece.Bytes.empty()) {
    // A text that looked whole before a head still cut: the request is applied.
    if (Piece.Bracket != npos && Piece.Scan < Piece.Bytes.size() && Piece.Bytes[Piece.Scan] == ']')
      Apply("1," + Piece.Bytes.substr(0, Piece.Scan + 1));
    Drops.push_back({TServerMessage::smCut, AnsiString(), Sender});
  }
  Piece = TPiece();
}

void TRequestJoiner::Keep(const AnsiString& Sender, TPiece Piece, TDrops& Drops) {
  if (FPieces.size() >= kMaxPendingSenders) {
    // A rest already reported is not worth a waiting piece: forgotten, it is only told again.
    if (Piece.InRest) return;
    auto oldest = std::min_element(FPieces.begin(), FPieces.end(), [](const auto& A, const auto& B) {
      return A.second.Touched < B.second.Touched;
    });
    Settle(oldest->second, oldest->first, Drops);
    FPieces.erase(oldest);
  }
  Piece.Touched = ++FTouch;
  FPieces[Sender] = std::move(Piece);
}

void TRequestJoiner::Claim(const AnsiString& Sender, TDrops& Drops) {
  FAwaitingOrigin = false;
  if (FSplitEarly) {
    FSplitEarly = false;
    if (!FEarly.Empty()) Keep(Sender, std::move(FEarly), Drops);
    FEarly = TPiece();
    return;
  }
  TPiece piece;
  if (const auto pending = FPieces.find(Sender); pending != FPieces.end()) {
    piece = std::move(pending->second);
    FPieces.erase(pending);
  }
  AnsiString bytes;
  bytes.swap(FUnclaimed);
  // A whole head can continue no piece: the piece was not continued.
  if (!piece.Empty() && RequestHeadAt(bytes) == TFound::Yes) Settle(piece, Sender, Drops);
  Split(piece, bytes, false, Sender, Drops);
  if (!piece.Empty()) Keep(Sender, std::move(piece), Drops);
}

void TRequestJoiner::Unclaimed() {
  FAwaitingOrigin = false;
  TDrops drops;
  if (FSplitEarly) {
    FSplitEarly = false;
    if (!FEarly.Bytes.empty()) Apply("1," + FEarly.Bytes);
    FEarly = TPiece();
  } else {
    TPiece piece;
    Split(piece, FUnclaimed, true, AnsiString(), drops);
    FUnclaimed.clear();
  }
  Flush(drops);
}

void TRequestJoiner::Take(const AnsiString& Message) {
  const bool relayed = Message.size() >= 2 && Message[0] == '1' && Message[1] == ',';
  const bool origin = Message.size() >= 2 && Message[0] == '2' && Message[1] == ',';
  TDrops drops;
  if (origin) {
    // The address after a relayed message names its sender. Drops are reported after it, so
    // that the status keeps them.
    if (FAwaitingOrigin) Claim(Message.substr(2), drops);
    Apply(Message);
    Flush(drops);
    return;
  }
  if (FAwaitingOrigin) Unclaimed();
  if (!relayed) {
    Apply(Message);
    return;
  }
  FAwaitingOrigin = true;
  const std::string_view bytes = std::string_view(Message).substr(2);
  // With no piece waiting, a relayed message that starts with a head continues nothing: its
  // requests need no sender and are applied at once.
  FSplitEarly = FPieces.empty() && RequestHeadAt(bytes) == TFound::Yes;
  if (FSplitEarly) {
    Split(FEarly, bytes, false, AnsiString(), drops);
    Flush(drops);
  } else {
    FUnclaimed.assign(bytes);
  }
}

void TRequestJoiner::GiveUp() {
  if (FAwaitingOrigin) Unclaimed();
  TDrops drops;
  for (auto& [sender, piece] : FPieces) Settle(piece, sender, drops);
  FPieces.clear();
  Flush(drops);
}

// ---- TServerStream

void TServerStream::Feed(std::string_view Bytes, TClock::time_point Now) {
  if (Bytes.empty()) return;
  FLastBytes = Now;
  FFramer.Feed(Bytes);
  Pass();
}

void TServerStream::Quiet(TClock::time_point Now) {
  if (Now - FLastBytes < kPieceQuiet) return;
  FFramer.Flush();
  Pass();
  FJoiner.GiveUp();
}

TServerStream::TClock::duration TServerStream::QuietLeft(TClock::time_point Now) const {
  const TClock::duration quiet = kPieceQuiet;
  return std::max(TClock::duration::zero(), quiet - (Now - FLastBytes));
}

void TServerStream::Pass() {
  AnsiString message;
  while (FFramer.Next(message)) FJoiner.Take(message);
}

}  // namespace korinta
