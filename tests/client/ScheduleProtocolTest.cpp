// The schedule protocol's request texts and the framing of the server's byte stream.
#include "client/ScheduleProtocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FramerCheck.h"
#include "platform/rtl/Sjis.h"

using namespace korinta;

namespace {

AnsiString Sj(const std::string& utf8) { return Utf8ToSjis(utf8); }

std::vector<AnsiString> Sj(const std::vector<std::string>& utf8) {
  std::vector<AnsiString> out;
  for (const std::string& s : utf8) out.push_back(Sj(s));
  return out;
}

AnsiString Join(const std::vector<AnsiString>& parts) {
  AnsiString out;
  for (const AnsiString& p : parts) out += p;
  return out;
}

std::vector<AnsiString> Take(TScheduleFramer& framer) {
  std::vector<AnsiString> out;
  AnsiString message;
  while (framer.Next(message)) out.push_back(message);
  return out;
}

struct TFramed {
  std::vector<AnsiString> AtOnce;      // complete once every receive was fed
  std::vector<AnsiString> AfterFlush;  // the held tail, delivered by the quiet after it
  std::size_t Held = 0;                // bytes still held after the quiet
};

// Feeds the receives one by one, then flushes. The held tail never exceeds its bound.
TFramed FrameReceives(const std::vector<AnsiString>& receives) {
  TScheduleFramer framer;
  TFramed out;
  for (const AnsiString& r : receives) {
    framer.Feed(r);
    EXPECT_LE(framer.PendingSize(), kMaxHeldBytes);
    for (AnsiString& m : Take(framer)) out.AtOnce.push_back(std::move(m));
  }
  framer.Flush();
  out.AfterFlush = Take(framer);
  out.Held = framer.PendingSize();
  EXPECT_EQ(framer.HasPending(), out.Held > 0);
  return out;
}

// The stream cut into receives at the given byte offsets.
std::vector<AnsiString> Cut(const AnsiString& stream, const std::vector<std::size_t>& cuts) {
  std::vector<AnsiString> out;
  std::size_t at = 0;
  for (std::size_t c : cuts) {
    out.push_back(stream.substr(at, c - at));
    at = c;
  }
  out.push_back(stream.substr(at));
  return out;
}

const std::string kAdd = "1,1,,2001,2001,04,11,,,[年休]";
const std::string kDelete = "1,2,3,2001,2001,04,11,,,[年休]";
const std::string kFrom = "2,192.168.0.5";
const std::string kLocal = "2,127.0.0.1";

// ---- request texts

TEST(ScheduleRequests, TextsByteForByte) {
  const struct {
    AnsiString Actual;
    std::string Expected;
  } cases[] = {
      {AddEntryRequest(Sj("2001,2001,04,09,,,[山田年休]")), "1,,2001,2001,04,09,,,[山田年休]"},
      {DeleteEntryRequest(3, Sj("2001,2001,04,11,,,[年休]")), "2,3,2001,2001,04,11,,,[年休]"},
      {DeleteEntryRequest(0, Sj("2001,2001,04,11,,,[年休]")), "2,0,2001,2001,04,11,,,[年休]"},
      {DeleteEntryRequest(-1, Sj("2001,2001,04,11,,,[年休]")), "2,-1,2001,2001,04,11,,,[年休]"},
      {DeleteEntryRequest(INT32_MAX, Sj("2001,2001,04,11,,,[x]")), "2,2147483647,2001,2001,04,11,,,[x]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Actual, Sj(c.Expected));
}

// An entry of the given byte length: a date, then a bracketed text of double-byte characters
// and Latin letters.
AnsiString EntryOfLength(std::size_t length) {
  AnsiString entry = Sj("2001,2001,04,11,,,[");
  while (entry.size() + 2 + 1 <= length) entry += Sj("休");
  while (entry.size() + 1 < length) entry += 'a';
  entry += ']';
  return entry;
}

TEST(ScheduleRequests, AnEntryFitsWhileItsDeleteFromAnyPositionFitsOneReceive) {
  // The delete request with a 10-digit position is the longest: 13 bytes + the entry.
  const AnsiString longest = EntryOfLength(1011);
  ASSERT_EQ(longest.size(), 1011u);
  EXPECT_EQ(DeleteEntryRequest(INT32_MAX, longest).size(), 1024u);
  EXPECT_TRUE(EntryRequestsFit(longest));

  const AnsiString tooLong = EntryOfLength(1012);
  ASSERT_EQ(tooLong.size(), 1012u);
  EXPECT_EQ(DeleteEntryRequest(INT32_MAX, tooLong).size(), 1025u);
  // Its add request alone would fit; a later delete of it would not.
  EXPECT_LE(AddEntryRequest(tooLong).size(), kMaxRequestBytes);
  EXPECT_FALSE(EntryRequestsFit(tooLong));

  for (std::size_t length : {20u, 500u, 1000u}) EXPECT_TRUE(EntryRequestsFit(EntryOfLength(length)));
  for (std::size_t length : {1013u, 1021u, 1022u, 5000u}) EXPECT_FALSE(EntryRequestsFit(EntryOfLength(length)));
}

// ---- framing of well-formed streams

struct TFrameCase {
  const char* Name;
  std::string Stream;             // UTF-8; cut after conversion
  std::vector<std::size_t> Cuts;  // byte offsets in the Shift-JIS stream
  std::vector<std::string> AtOnce;
  std::vector<std::string> AfterFlush;
  std::size_t Held = 0;  // bytes that plainly lack their end, held after the quiet
};

void Check(const TFrameCase& c) {
  SCOPED_TRACE(c.Name);
  const TFramed framed = FrameReceives(Cut(Sj(c.Stream), c.Cuts));
  EXPECT_EQ(framed.AtOnce, Sj(c.AtOnce));
  EXPECT_EQ(framed.AfterFlush, Sj(c.AfterFlush));
  EXPECT_EQ(framed.Held, c.Held);
}

TEST(ScheduleFramer, WellFormedStreams) {
  const TFrameCase cases[] = {
      {"a relayed request and its address in one receive", kAdd + kFrom, {}, {kAdd}, {kFrom}},
      {"the same in two receives", kAdd + kFrom, {Sj(kAdd).size()}, {kAdd}, {kFrom}},
      {"a request at the end waits: its ']' may still be text", kAdd, {}, {}, {kAdd}},
      {"'2' after the ']' is not yet a start", kAdd + "2", {}, {}, {kAdd}, 1},
      {"several pairs in one receive", kAdd + kFrom + kDelete + kFrom, {}, {kAdd, kFrom, kDelete}, {kFrom}},
      {"an address runs into the next request's digit: 2,127.0.0.11,1,,", kLocal + kAdd + kLocal, {},
       {kLocal, kAdd}, {kLocal}},
      {"an address before a relayed delete", "2,10.0.0.1" + kDelete, {}, {"2,10.0.0.1"}, {kDelete}},
      {"an address before an address", "2,10.0.0.2" "2,10.0.0.3", {}, {"2,10.0.0.2"}, {"2,10.0.0.3"}},
      {"an address ending in the start's digit", "2,10.0.0.22" "2,10.0.0.21" + kAdd, {},
       {"2,10.0.0.22", "2,10.0.0.21"}, {kAdd}},
      {"an empty address", "2," + kAdd, {}, {"2,"}, {kAdd}},
      {"an empty address alone waits", "2,", {}, {}, {"2,"}},
      {"a request split over three receives", kAdd + kFrom, {3, 12}, {kAdd}, {kFrom}},
      {"an address split from its last digit", kFrom + kAdd, {12}, {kFrom}, {kAdd}},
      {"']' inside the text", "1,1,,2001,2001,04,11,,,[a]b]]]" + kFrom, {},
       {"1,1,,2001,2001,04,11,,,[a]b]]]"}, {kFrom}},
      {"'[' and ']' as second bytes of ゼ and ゾ", "1,1,,2001,2001,04,11,,,[ゼゾ]" + kFrom, {},
       {"1,1,,2001,2001,04,11,,,[ゼゾ]"}, {kFrom}},
      {"digits 1 and 2 in the text", "1,1,,2002,2002,12,22,,,[12]21]" + kFrom, {},
       {"1,1,,2002,2002,12,22,,,[12]21]"}, {kFrom}},
      {"a relayed request right after a relayed request", kAdd + kDelete + kFrom, {}, {kAdd, kDelete}, {kFrom}},
      {"weekday and week filled", "1,1,,2001,2001,04,11,2,3,[年休]" + kFrom, {},
       {"1,1,,2001,2001,04,11,2,3,[年休]"}, {kFrom}},
      {"a delete from the largest position", "1,2,2147483647,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,2,2147483647,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"a delete from position -1", "1,2,-1,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,2,-1,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"the shape holds for a kind of no request", "1,3,,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,3,,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"the shape holds for an add with a position", "1,1,5,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,1,5,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"full-width comma and blank in the text", "1,1,,2001,2001,04,11,,,[年，休　]" + kFrom, {},
       {"1,1,,2001,2001,04,11,,,[年，休　]"}, {kFrom}},
      {"the relay of an empty receive: 1,2,127.0.0.1", "1," + kLocal + kAdd + kLocal, {},
       {"1,", kLocal, kAdd}, {kLocal}},
      {"nothing received", "", {}, {}, {}},
  };
  for (const TFrameCase& c : cases) Check(c);
}

TEST(ScheduleFramer, ReceivesOfNoBytesChangeNothing) {
  const TFramed framed = FrameReceives({"", Sj(kAdd), "", Sj(kFrom), ""});
  EXPECT_EQ(framed.AtOnce, Sj(std::vector<std::string>{kAdd}));
  EXPECT_EQ(framed.AfterFlush, Sj(std::vector<std::string>{kFrom}));
}

TEST(ScheduleFramer, EverySplitOfARelayPairGivesBothMessagesWhole) {
  const AnsiString request = Sj("1,1,,2001,2001,04,09,,,[山田年休髙﨑ⅰ]");
  const AnsiString origin = Sj(kFrom);
  const AnsiString stream = request + origin;
  for (std::size_t i = 0; i <= stream.size(); ++i) {
    SCOPED_TRACE(i);
    TScheduleFramer framer;
    framer.Feed(stream.substr(0, i));
    // The request is delivered once the address after it shows its first dot, not before.
    const std::vector<AnsiString> early = Take(framer);
    EXPECT_EQ(early.size(), i >= request.size() + 6 ? 1u : 0u);
    framer.Feed(stream.substr(i));
    std::vector<AnsiString> all = early;
    for (AnsiString& m : Take(framer)) all.push_back(std::move(m));
    EXPECT_EQ(all, std::vector<AnsiString>{request});
    framer.Flush();
    EXPECT_EQ(Take(framer), std::vector<AnsiString>{origin});
  }
}

TEST(ScheduleFramer, SplitsInsideADoubleByteCharacter) {
  const AnsiString request = Sj("1,1,,2001,2001,04,09,,,[山田年休髙﨑ⅰ]");
  const AnsiString stream = request + Sj(kFrom);
  int inside = 0;
  // A cut after every lead byte; the second byte ("髙" is FB FC) is stepped over.
  for (std::size_t i = 1; i < request.size(); ++i) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(stream[i - 1]))) continue;
    ++inside;
    const TFramed framed = FrameReceives({stream.substr(0, i), stream.substr(i)});
    EXPECT_EQ(framed.AtOnce, std::vector<AnsiString>{request}) << i;
    ++i;
  }
  EXPECT_EQ(inside, 7);
}

TEST(ScheduleFramer, EveryTwoSplitsOfTwoRelayPairs) {
  const std::vector<AnsiString> messages = Sj({kAdd, kLocal, "1,2,12,2001,2001,04,11,,,[山田]", "2,127.0.0.2"});
  const AnsiString stream = Join(messages);
  for (std::size_t i = 0; i <= stream.size(); ++i)
    for (std::size_t j = i; j <= stream.size(); ++j) {
      const TFramed framed = FrameReceives(Cut(stream, {i, j}));
      std::vector<AnsiString> all = framed.AtOnce;
      all.insert(all.end(), framed.AfterFlush.begin(), framed.AfterFlush.end());
      ASSERT_EQ(all, messages) << i << " " << j;
      ASSERT_EQ(framed.AfterFlush.size(), 1u) << i << " " << j;
    }
}

TEST(ScheduleFramer, LongestRelayedRequestsAreDeliveredWhole) {
  // Up to "1," + a request of 1024 bytes, the most one receive of the server holds; cut where the
  // held bytes reach the longest length with the next start's comma still on the way.
  const AnsiString origin = Sj(kFrom);
  for (std::size_t entry : {1020u, 1021u}) {
    const AnsiString relayed = "1," + AddEntryRequest(EntryOfLength(entry));
    ASSERT_LE(relayed.size(), kMaxMessageBytes);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, relayed.size() - 1, relayed.size(),
                            relayed.size() + 1, relayed.size() + 2}) {
      const TFramed framed = FrameReceives(Cut(relayed + origin, {cut}));
      EXPECT_EQ(framed.AtOnce, std::vector<AnsiString>{relayed}) << relayed.size() << " " << cut;
      EXPECT_EQ(framed.AfterFlush, std::vector<AnsiString>{origin}) << relayed.size() << " " << cut;
    }
  }
  // One byte more is no one message the server can send: cut at the longest length.
  const AnsiString longer = "1," + AddEntryRequest(EntryOfLength(1022));
  const TFramed framed = FrameReceives({longer + origin});
  EXPECT_EQ(framed.AtOnce, (std::vector<AnsiString>{longer.substr(0, kMaxMessageBytes), "]"}));
  EXPECT_EQ(framed.AfterFlush, std::vector<AnsiString>{origin});
}

TEST(ScheduleFramer, MessagesQueueInOrderAcrossANestedFeed) {
  // A handler that opens a message box runs further socket events: they feed and take from the
  // same queue, after what is queued already.
  TScheduleFramer framer;
  framer.Feed(Sj(kAdd + kFrom + kDelete + kLocal));
  AnsiString first;
  ASSERT_TRUE(framer.Next(first));
  EXPECT_EQ(first, Sj(kAdd));
  framer.Feed(Sj(kAdd));
  EXPECT_EQ(Take(framer), Sj(std::vector<std::string>{kFrom, kDelete, kLocal}));
  framer.Flush();
  EXPECT_EQ(Take(framer), Sj(std::vector<std::string>{kAdd}));
}

TEST(ScheduleFramer, FlushAtAQuietBetweenMessagesKeepsTheStreamWhole) {
  TScheduleFramer framer;
  framer.Feed(Sj(kAdd + kFrom));
  framer.Flush();
  framer.Feed(Sj(kDelete));
  framer.Flush();
  framer.Feed(Sj(kFrom + kAdd));
  framer.Flush();
  EXPECT_EQ(Take(framer), Sj(std::vector<std::string>{kAdd, kFrom, kDelete, kFrom, kAdd}));
  EXPECT_FALSE(framer.HasPending());
}

TEST(ScheduleFramer, AQuietInsideAMessageDeliversOnlyWhatCanBeWhole) {
  const struct {
    const char* Name;
    std::string BeforeQuiet, AfterQuiet;
    std::vector<std::string> Messages;
  } cases[] = {
      {"a request before its ']'", "1,1,,2001,2001,04,11,,,[年", "休]" + kFrom, {kAdd, kFrom}},
      {"a request inside its date", "1,1,,2001,20", "01,04,11,,,[年休]" + kFrom, {kAdd, kFrom}},
      {"a lone digit", "1", kAdd.substr(1) + kFrom, {kAdd, kFrom}},
      {"a request and the digit after it", kAdd + "2", kFrom.substr(1), {kAdd, kFrom}},
      {"a part of an address", "2,192.168.", "0.5" + kAdd, {kFrom, kAdd}},
      {"a whole address is taken as whole", kFrom, kAdd, {kFrom, kAdd}},
      {"an empty address", "2,", kAdd, {"2,", kAdd}},
      {"an address of no dotted shape", "2,1234", kAdd, {"2,1234", kAdd}},
      {"garbage", "x,abc", kAdd, {"x,abc", kAdd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScheduleFramer framer;
    framer.Feed(Sj(c.BeforeQuiet));
    framer.Flush();
    framer.Feed(Sj(c.AfterQuiet));
    framer.Flush();
    EXPECT_EQ(Take(framer), Sj(c.Messages));
    EXPECT_FALSE(framer.HasPending());
  }
}

// ---- random well-formed streams

class TStreamMaker {
 public:
  explicit TStreamMaker(std::uint32_t seed) : FRandom(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

  // A bracketed text: Latin letters, digits, brackets, quotes, half-width katakana and
  // double-byte characters, never a comma or a byte up to 0x20.
  AnsiString Text(std::size_t length) {
    AnsiString text = "[";
    while (text.size() < length) {
      const int kind = Between(0, 3);
      if (kind == 0) {
        const char ascii = static_cast<char>(Between(0x21, 0x7E));
        if (ascii != ',') text += ascii;
      } else if (kind == 1) {
        text += "]1[2"[Between(0, 3)];
      } else if (kind == 2) {
        text += static_cast<char>(Between(0xA1, 0xDF));
      } else {
        const int lead = Between(0, 1) ? Between(0x81, 0x9F) : Between(0xE0, 0xFC);
        int trail = Between(0x40, 0xFB);
        if (trail >= 0x7F) ++trail;
        text += static_cast<char>(lead);
        text += static_cast<char>(trail);
      }
    }
    return text + "]";
  }

  AnsiString Entry() {
    char date[32];
    const int year = Between(1990, 2030);
    std::snprintf(date, sizeof date, "%d,%d,%02d,%02d,,,", year, year, Between(1, 12), Between(1, 31));
    const std::size_t length = Between(0, 9) == 0 ? Between(980, 1010) : Between(1, 40);
    return date + Text(length);
  }

  // A relayed request of at most one receive of the server.
  AnsiString Relayed() {
    for (;;) {
      const AnsiString entry = Entry();
      const AnsiString request =
          Between(0, 1) ? AddEntryRequest(entry) : DeleteEntryRequest(Between(-1, INT32_MAX), entry);
      if (request.size() <= kMaxRequestBytes) return "1," + request;
    }
  }

  AnsiString Origin() {
    return "2," + std::to_string(Between(0, 255)) + "." + std::to_string(Between(0, 255)) + "." +
           std::to_string(Between(0, 255)) + "." + std::to_string(Between(0, 255));
  }

  std::mt19937 FRandom;
};

TEST(ScheduleFramer, AnySplitOfWellFormedMessagesGivesThemBack) {
  TStreamMaker make(20010411);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Relay pairs as the server sends them, and in every third round any order at all.
    std::vector<AnsiString> messages;
    for (int i = 0; i < 40; ++i) {
      const bool pairs = round % 3 != 0;
      messages.push_back(pairs ? (i % 2 == 0 ? make.Relayed() : make.Origin())
                               : (make.Between(0, 1) ? make.Relayed() : make.Origin()));
      ASSERT_LE(messages.back().size(), kMaxMessageBytes);
    }
    // Receives of random lengths; a quiet (a flush) may fall only between messages.
    std::vector<std::size_t> ends;
    for (const AnsiString& m : messages) ends.push_back((ends.empty() ? 0 : ends.back()) + m.size());
    const AnsiString stream = Join(messages);
    TScheduleFramer framer;
    std::vector<AnsiString> out;
    std::size_t at = 0;
    while (at < stream.size()) {
      const std::size_t piece = make.Between(0, 4) == 0 ? 1 : make.Between(1, 1024);
      framer.Feed(std::string_view(stream).substr(at, piece));
      at = std::min(stream.size(), at + piece);
      ASSERT_LE(framer.PendingSize(), kMaxHeldBytes);
      if (std::find(ends.begin(), ends.end(), at) != ends.end() && make.Between(0, 3) == 0) framer.Flush();
      for (AnsiString& m : Take(framer)) out.push_back(std::move(m));
    }
    framer.Flush();
    for (AnsiString& m : Take(framer)) out.push_back(std::move(m));
    ASSERT_EQ(out, messages);
  }
}

// ---- garbage

// Every byte comes out once, in order, in messages of at most the longest length, but for a
// held tail that plainly lacks its end.
void ExpectWholeAndBounded(const std::vector<AnsiString>& receives, const TFramed& framed) {
  std::vector<AnsiString> all = framed.AtOnce;
  all.insert(all.end(), framed.AfterFlush.begin(), framed.AfterFlush.end());
  const AnsiString input = Join(receives);
  ASSERT_LE(framed.Held, input.size());
  EXPECT_EQ(Join(all), input.substr(0, input.size() - framed.Held));
  for (const AnsiString& m : all) {
    EXPECT_FALSE(m.empty());
    EXPECT_LE(m.size(), kMaxMessageBytes);
  }
}

TEST(ScheduleFramer, GarbageRunsToTheNextPossibleStart) {
  const TFrameCase cases[] = {
      {"no known start", "x,abc", {}, {}, {"x,abc"}},
      {"no known start before a request", "x,abc" + kAdd + kFrom, {}, {"x,abc", kAdd}, {kFrom}},
      {"a lone byte before a request", "0" + kAdd, {}, {"0"}, {kAdd}},
      // Bytes after a request that start no message stay in its relayed message.
      {"a relayed request of no known shape", kAdd + "1,x" + kFrom, {}, {kAdd + "1,x"}, {kFrom}},
      {"a bare 2, between messages", kAdd + "2," + kFrom, {}, {kAdd, "2,"}, {kFrom}},
      {"bytes after an address", "2,127.0.0.1x" + kAdd, {}, {"2,127.0.0.1x"}, {kAdd}},
      {"a comma after an address that starts nothing", "2,127.0.0.3,x" + kAdd, {}, {"2,127.0.0.3,x"}, {kAdd}},
      {"a text that ends at a comma of no start", "1,1,,2001,2001,04,11,,,[a,b]" + kFrom, {},
       {"1,1,,2001,2001,04,11,,,[a,b]"}, {kFrom}},
      {"the rest of a request the server cut", "1,aaa]" + kFrom, {}, {"1,aaa]"}, {kFrom}},
      {"a position that is no number stays one message", "1,2,x,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,2,x,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"a field of too many digits stays one message", "1,1,,20010000000000,2001,04,11,,,[年休]" + kFrom, {},
       {"1,1,,20010000000000,2001,04,11,,,[年休]"}, {kFrom}},
      {"a relayed request cut inside its head runs to its address", "1,1,,2001,20" + kLocal + "1,01,04,11,,,[x]" + kLocal,
       {}, {"1,1,,2001,20", kLocal, "1,01,04,11,,,[x]"}, {kLocal}},
  };
  for (const TFrameCase& c : cases) Check(c);
}

TEST(ScheduleFramer, BrokenRequestsAfterARequestLeaveTheNextMessageWhole) {
  const struct {
    std::string Broken;
    std::vector<std::string> Messages;  // the request and what follows it, before the address
  } cases[] = {
      // Letters in weekday and week: a relayed request of its own.
      {"1,1,,2001,2001,04,11,a,b,[年休]", {kAdd, "1,1,,2001,2001,04,11,a,b,[年休]"}},
      // A second request sent in the same receive: the same relayed message.
      {"1,,2001,2001,04,11,,,[b]", {kAdd + "1,,2001,2001,04,11,,,[b]"}},
      {"1,2,x,2001,2001,04,11,,,[年休]", {kAdd, "1,2,x,2001,2001,04,11,,,[年休]"}},
      // A year of too many digits starts nothing.
      {"1,1,,20010000000000,2001,04,11,,,[年休]", {kAdd + "1,1,,20010000000000,2001,04,11,,,[年休]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Broken);
    const std::vector<AnsiString> receives = {Sj(kAdd + c.Broken + kFrom)};
    const TFramed framed = FrameReceives(receives);
    ExpectWholeAndBounded(receives, framed);
    EXPECT_EQ(framed.AtOnce, Sj(c.Messages));
    EXPECT_EQ(framed.AfterFlush, Sj(std::vector<std::string>{kFrom}));
  }
}

TEST(ScheduleFramer, ARequestLongerThanOneReceiveComesBackInItsTwoRelays) {
  // The server relays the first 1024 bytes and the rest as two requests, each with its address.
  const AnsiString request = AddEntryRequest(EntryOfLength(1500));
  const AnsiString origin = Sj(kLocal);
  const AnsiString first = "1," + request.substr(0, kMaxRequestBytes);
  const AnsiString second = "1," + request.substr(kMaxRequestBytes);
  const AnsiString stream = first + origin + second + origin;
  for (std::size_t cut : {std::size_t{0}, std::size_t{1024}, first.size(), first.size() + 1, stream.size() - 3}) {
    const TFramed framed = FrameReceives(Cut(stream, {cut}));
    EXPECT_EQ(framed.AtOnce, (std::vector<AnsiString>{first, origin, second})) << cut;
    EXPECT_EQ(framed.AfterFlush, std::vector<AnsiString>{origin}) << cut;
  }
}

TEST(ScheduleFramer, LongGarbageIsCutAtTheLongestLengthAndNeverHeldWhole) {
  const AnsiString unended = Sj("1,1,,2001,2001,04,11,,,[") + AnsiString(5000, 'a');
  const AnsiString noComma(5000, 'z');
  for (const AnsiString& garbage : {unended, noComma}) {
    std::vector<AnsiString> receives;
    const AnsiString stream = garbage + Sj(kAdd + kFrom);
    for (std::size_t at = 0; at < stream.size(); at += 1024) receives.push_back(stream.substr(at, 1024));
    const TFramed framed = FrameReceives(receives);
    ExpectWholeAndBounded(receives, framed);
    ASSERT_GE(framed.AtOnce.size(), 5u);
    // Four longest pieces and the rest of the garbage, then the request, whole.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(framed.AtOnce[i].size(), kMaxMessageBytes);
    EXPECT_EQ(framed.AtOnce[4], garbage.substr(4 * kMaxMessageBytes));
    EXPECT_EQ(framed.AtOnce.back(), Sj(kAdd));
    EXPECT_EQ(framed.AfterFlush, Sj(std::vector<std::string>{kFrom}));
  }
}

// ---- joining and splitting relayed requests

// The joiner's results for framed messages: applied texts as they stand, drops as "cut from X"
// or "too long from X". GiveUp at the end when asked.
std::vector<std::string> Joined(const std::vector<AnsiString>& messages, bool giveUp = false) {
  TRequestJoiner joiner;
  std::vector<std::string> out;
  auto take = [&] {
    TServerMessage m;
    while (joiner.Next(m)) {
      if (m.Kind == TServerMessage::smApply)
        out.push_back(SjisToUtf8(m.Text));
      else
        out.push_back((m.Kind == TServerMessage::smCut ? "cut from " : "too long from ") + m.Sender);
    }
  };
  for (const AnsiString& m : messages) {
    joiner.Take(m);
    take();
  }
  if (giveUp) {
    joiner.GiveUp();
    take();
    EXPECT_FALSE(joiner.HasPending());
  }
  return out;
}

struct TJoinCase {
  const char* Name;
  std::vector<std::string> Messages;  // UTF-8, or bytes that are the same in Shift-JIS
  std::vector<std::string> Results;
  bool GiveUp = false;
};

const std::string kA = "1,,2001,2001,04,11,,,[山田年休]";
const std::string kB = "2,3,2001,2001,05,01,,,[出張]";
const std::string kHere = "2,10.0.0.1";
const std::string kThere = "2,10.0.0.2";

TEST(RequestJoiner, EveryRequestIsAppliedOnceWholeOrReportedAsDropped) {
  const std::string head = "1,,2001,2001,04,11,,,[";
  const TJoinCase cases[] = {
      {"two requests in one relayed message", {"1," + kA + kB, kHere}, {"1," + kA, "1," + kB, kHere}},
      {"three requests, each applied in order", {"1," + kA + kB + kA, kHere}, {"1," + kA, "1," + kB, "1," + kA, kHere}},
      {"a request in three pieces", {"1," + head + "山", kHere, "1,田年", kHere, "1,休]", kHere},
       {kHere, kHere, "1," + kA, kHere}},
      {"pieces of two senders in turn",
       {"1," + head + "山", kHere, "1,2,3,2001,2001,05", kThere, "1,田年休]", kHere, "1,,01,,,[出張]", kThere},
       {kHere, kThere, "1," + kA, kHere, "1," + kB, kThere}},
      {"a request cut in its head", {"1,1,,20", kHere, "1,01,2001,04,11,,,[山田年休]", kHere}, {kHere, "1," + kA, kHere}},
      {"a whole request, then the start of the next one",
       {"1," + kA + "2,3,2001,20", kHere, "1,01,05,01,,,[出張]" + kA, kHere},
       {"1," + kA, kHere, "1," + kB, "1," + kA, kHere}},
      {"a ']' that is the second byte of ゾ ends nothing", {"1," + head + "ゾ", kHere, "1,]", kHere},
       {kHere, "1," + head + "ゾ]", kHere}},
      {"a start not continued by the sender's next message", {"1," + head + "山", kHere, "1," + kB, kHere},
       {kHere, "1," + kB, kHere, "cut from 10.0.0.1"}},
      {"the rest of a request whose start never came", {"1,田年休]", kHere}, {kHere, "cut from 10.0.0.1"}},
      {"the rest of a request and a whole one in one message", {"1,田年休]" + kB, kHere},
       {"1," + kB, kHere, "cut from 10.0.0.1"}},
      {"a start that nothing follows", {"1," + head + "山", kHere}, {kHere, "cut from 10.0.0.1"}, true},
      {"a relayed message that no address follows", {"1,1,,2001"}, {"1,1,,2001"}, true},
      // No address after it: to the handler as it stands, which reports it.
      {"a start whose address never came", {"1," + head + "山", "x,abc"}, {"1," + head + "山", "x,abc"}},
      {"a request of no known shape goes whole to the handler", {"1,1,,2001,04,11,,,[x]", kHere},
       {"1,1,,2001,04,11,,,[x]", kHere}},
      {"a relayed request without its address", {"1," + kA, "1," + kB}, {"1," + kA, "1," + kB}},
      {"an address alone, an empty address, bytes of no message", {kHere, "2,", "x,abc"}, {kHere, "2,", "x,abc"}},
  };
  for (const TJoinCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Joined(Sj(c.Messages), c.GiveUp), c.Results);
  }
}

TEST(RequestJoiner, AJoinLongerThanItsBoundIsDropped) {
  std::vector<AnsiString> messages = {Sj("1,1,,2001,2001,04,11,,,[")};
  messages.push_back(Sj(kHere));
  for (std::size_t joined = 0; joined <= kMaxJoinedRequestBytes; joined += 1024) {
    messages.push_back("1," + AnsiString(1024, 'a'));
    messages.push_back(Sj(kHere));
  }
  const std::vector<std::string> results = Joined(messages);
  // Nothing applied; the join is dropped as too long, and the pieces after it continue nothing.
  const auto dropped = std::find(results.begin(), results.end(), "too long from 10.0.0.1");
  ASSERT_NE(dropped, results.end());
  for (auto r = results.begin(); r != dropped; ++r) EXPECT_EQ(*r, kHere);
  for (const std::string& r : results) EXPECT_NE(r.substr(0, 2), "1,");
}

TEST(RequestJoiner, ARequestLongerThanOneReceiveThroughTheFramer) {
  // 2,325 bytes as the server relays it: three pieces, each followed by its address.
  const AnsiString entry = EntryOfLength(2300);
  const AnsiString request = AddEntryRequest(entry);
  AnsiString stream;
  for (std::size_t at = 0; at < request.size(); at += kMaxRequestBytes)
    stream += "1," + request.substr(at, kMaxRequestBytes) + Sj(kHere);
  const TFramed framed = FrameReceives(Cut(stream, {700, 2000}));
  std::vector<AnsiString> messages = framed.AtOnce;
  messages.insert(messages.end(), framed.AfterFlush.begin(), framed.AfterFlush.end());
  EXPECT_EQ(Joined(messages), (std::vector<std::string>{kHere, kHere, "1," + SjisToUtf8(request), kHere}));
}

TEST(ScheduleFramer, RandomBytesNeverHangGrowOrGetLost) {
  std::mt19937 random(4102);
  // Plain random bytes, and bytes drawn from the protocol's own signs to reach deeper states.
  const std::string signs = "1122,,,..[]]-0x\x83\x5d";
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<AnsiString> receives;
    const int count = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i < count; ++i) {
      AnsiString r(std::uniform_int_distribution<int>(0, 1024)(random), '\0');
      for (char& c : r)
        c = round % 2 ? static_cast<char>(random())
                      : signs[std::uniform_int_distribution<std::size_t>(0, signs.size() - 1)(random)];
      receives.push_back(r);
    }
    ExpectWholeAndBounded(receives, FrameReceives(receives));
    if (round == 0) {
      // Bytes of no message at all, then a request.
      const std::vector<AnsiString> raw = {"\x01\xff\x80,\x7f", Sj(kAdd)};
      const TFramed framed = FrameReceives(raw);
      EXPECT_EQ(framed.AtOnce, std::vector<AnsiString>{"\x01\xff\x80,\x7f"});
      EXPECT_EQ(framed.AfterFlush, std::vector<AnsiString>{Sj(kAdd)});
    }
    // The fuzz target's checks, with the first bytes as its receive sizes.
    const AnsiString all = Join(receives);
    EXPECT_EQ(FuzzScheduleFramer(reinterpret_cast<const std::uint8_t*>(all.data()), all.size()), 0);
  }
  EXPECT_EQ(FuzzScheduleFramer(nullptr, 0), 0);
}

}  // namespace
