// The schedule protocol's request texts, the framing of the server's byte stream and the joining
// of each sender's pieces, against hand-made streams and against a model of the server.
#include "client/ScheduleProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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
  std::vector<AnsiString> AfterFlush;  // what was held, delivered by the flush after it
};

// Feeds the receives one by one, then flushes. What is held never exceeds its bound, and
// nothing after the flush.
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
  EXPECT_FALSE(framer.HasPending());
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

// ---- framing of the server's streams

struct TFrameCase {
  const char* Name;
  std::string Stream;             // UTF-8; cut after conversion
  std::vector<std::size_t> Cuts;  // byte offsets in the Shift-JIS stream
  std::vector<std::string> AtOnce;
  std::vector<std::string> AfterFlush;
};

void Check(const TFrameCase& c) {
  SCOPED_TRACE(c.Name);
  const TFramed framed = FrameReceives(Cut(Sj(c.Stream), c.Cuts));
  EXPECT_EQ(framed.AtOnce, Sj(c.AtOnce));
  EXPECT_EQ(framed.AfterFlush, Sj(c.AfterFlush));
}

TEST(ScheduleFramer, RelayedMessagesEndWhereTheirAddressStarts) {
  const TFrameCase cases[] = {
      {"a relayed request and its address in one receive", kAdd + kFrom, {}, {kAdd}, {kFrom}},
      {"the same in two receives", kAdd + kFrom, {Sj(kAdd).size()}, {kAdd}, {kFrom}},
      {"a relayed request waits for its address: its ']' may still be text", kAdd, {}, {}, {kAdd}},
      {"several pairs in one receive", kAdd + kFrom + kDelete + kFrom, {}, {kAdd, kFrom, kDelete}, {kFrom}},
      {"a request split over three receives", kAdd + kFrom, {3, 12}, {kAdd}, {kFrom}},
      // The relay cut a request right after a field ending in 2: "2," is no address there.
      {"a piece ending after a field ending in 2",
       "1,1,,2002,2002,12,22,,,[x]1,,2002,2002,12,2" + kLocal + "1,2,,,[y]" + kLocal, {},
       {"1,1,,2002,2002,12,22,,,[x]1,,2002,2002,12,2", kLocal, "1,2,,,[y]"}, {kLocal}},
      {"a piece ending in 2,", "1,1,,2002,2002,12," + kLocal + "1,22,,,[y]" + kLocal, {},
       {"1,1,,2002,2002,12,", kLocal, "1,22,,,[y]"}, {kLocal}},
      {"a piece ending in a delete's kind", "1,1,,2001,2001,04,11,,,[x]2," + kLocal, {},
       {"1,1,,2001,2001,04,11,,,[x]2,"}, {kLocal}},
      {"a piece ending in digits after 2,", "1,2,12" + kLocal + "1,3,2001,2001,04,11,,,[x]" + kLocal, {},
       {"1,2,12", kLocal, "1,3,2001,2001,04,11,,,[x]"}, {kLocal}},
      {"']' inside the text", "1,1,,2001,2001,04,11,,,[a]b]]]" + kFrom, {}, {"1,1,,2001,2001,04,11,,,[a]b]]]"},
       {kFrom}},
      {"'[' and ']' as second bytes of ゼ and ゾ", "1,1,,2001,2001,04,11,,,[ゼゾ]" + kFrom, {},
       {"1,1,,2001,2001,04,11,,,[ゼゾ]"}, {kFrom}},
      {"digits, dots, 1 and 2 in the text", "1,1,,2002,2002,12,22,,,[12]2.1]" + kFrom, {},
       {"1,1,,2002,2002,12,22,,,[12]2.1]"}, {kFrom}},
      {"weekday and week filled", "1,1,,2001,2001,04,11,2,3,[年休]" + kFrom, {},
       {"1,1,,2001,2001,04,11,2,3,[年休]"}, {kFrom}},
      {"a delete from the largest position", "1,2,2147483647,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,2,2147483647,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"a delete from position -1", "1,2,-1,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,2,-1,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"full-width comma and blank in the text", "1,1,,2001,2001,04,11,,,[年，休　]" + kFrom, {},
       {"1,1,,2001,2001,04,11,,,[年，休　]"}, {kFrom}},
      // Whatever a receive held: the relay's bytes are one message up to the address.
      {"a relayed request right after a relayed request", kAdd + kDelete + kFrom, {}, {kAdd + kDelete}, {kFrom}},
      {"a position that is no number", "1,2,x,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,2,x,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"a text with a comma", "1,1,,2001,2001,04,11,,,[a,b]" + kFrom, {}, {"1,1,,2001,2001,04,11,,,[a,b]"}, {kFrom}},
      {"a field of too many digits", "1,1,,20010000000000,2001,04,11,,,[年休]" + kFrom, {},
       {"1,1,,20010000000000,2001,04,11,,,[年休]"}, {kFrom}},
      {"the shape of a kind of no request", "1,3,,2001,2001,04,11,,,[年休]" + kFrom, {},
       {"1,3,,2001,2001,04,11,,,[年休]"}, {kFrom}},
      {"an add with a position", "1,1,5,2001,2001,04,11,,,[年休]" + kFrom, {}, {"1,1,5,2001,2001,04,11,,,[年休]"},
       {kFrom}},
      {"a relayed request cut inside its head", "1,1,,2001,20" + kLocal + "1,01,04,11,,,[x]" + kLocal, {},
       {"1,1,,2001,20", kLocal, "1,01,04,11,,,[x]"}, {kLocal}},
      // A piece that ends in a delete's kind, not an empty address.
      {"2, before an address", kAdd + "2," + kFrom, {}, {kAdd + "2,"}, {kFrom}},
      {"the rest of a request the server cut", "1,aaa]" + kFrom, {}, {"1,aaa]"}, {kFrom}},
      {"the relay of an empty receive", "1," + kLocal + kAdd + kLocal, {}, {"1,", kLocal, kAdd}, {kLocal}},
      {"nothing received", "", {}, {}, {}},
  };
  for (const TFrameCase& c : cases) Check(c);
}

TEST(ScheduleFramer, AnAddressEndsWhereTheNextMessagesDigitStarts) {
  const TFrameCase cases[] = {
      {"the next 1, after an address ending in 1", kLocal + kAdd + kLocal, {}, {kLocal, kAdd}, {kLocal}},
      {"an address ending in 25 before 1,", kAdd + "2,10.0.0.25" + kAdd + kFrom, {},
       {kAdd, "2,10.0.0.25", kAdd}, {kFrom}},
      {"groups of three digits", "2,255.255.255.255" + kAdd + kFrom, {}, {"2,255.255.255.255", kAdd}, {kFrom}},
      {"an address before an address", "2,10.0.0.2" "2,10.0.0.3", {}, {"2,10.0.0.2"}, {"2,10.0.0.3"}},
      {"addresses ending in the next one's digit", "2,10.0.0.22" "2,10.0.0.21" + kAdd, {},
       {"2,10.0.0.22", "2,10.0.0.21"}, {kAdd}},
      {"an address before a relayed delete", "2,10.0.0.1" + kDelete, {}, {"2,10.0.0.1"}, {kDelete}},
      {"an address split from its last digit", kFrom + kAdd, {12}, {kFrom}, {kAdd}},
      // An address at the end may still grow: only the next bytes, or the flush, end it.
      {"an address at the end waits", kAdd + "2,10.0.0.1", {}, {kAdd}, {"2,10.0.0.1"}},
      {"an address cut inside", kAdd + "2,10.0.0.1", {Sj(kAdd).size() + 9}, {kAdd}, {"2,10.0.0.1"}},
      {"an address cut before its last digit", kAdd + "2,10.0.0.12" + kAdd, {Sj(kAdd).size() + 10},
       {kAdd, "2,10.0.0.12"}, {kAdd}},
      {"an address cut short by the flush", kAdd + "2,192.168.", {}, {kAdd}, {"2,192.168."}},
      {"an empty address before a relayed request", kAdd + "2," + kAdd + kLocal, {}, {kAdd, "2,", kAdd}, {kLocal}},
      {"an empty address at the end", kAdd + "2,", {}, {}, {kAdd, "2,"}},
      {"an empty address alone", "2,", {}, {}, {"2,"}},
  };
  for (const TFrameCase& c : cases) Check(c);
}

TEST(ScheduleFramer, BytesOfNoReadingRunToTheNextPlainStart) {
  const TFrameCase cases[] = {
      {"no known start", "x,abc", {}, {}, {"x,abc"}},
      {"no known start before a request", "x,abc" + kAdd + kFrom, {}, {"x,abc", kAdd}, {kFrom}},
      {"a lone byte before a request", "0" + kAdd, {}, {"0"}, {kAdd}},
      {"bytes after an address", "2,127.0.0.1x" + kAdd, {}, {"2,127.0.0.1x"}, {kAdd}},
      {"an address of no dotted shape", "2,1234" + kAdd, {}, {"2,1234"}, {kAdd}},
      {"a comma after an address that starts nothing", "2,127.0.0.3,x" + kAdd, {}, {"2,127.0.0.3,x"}, {kAdd}},
      // No address came: at the flush, relayed requests split where a relayed head starts.
      {"relayed requests without addresses", kAdd + kDelete, {}, {}, {kAdd, kDelete}},
      {"a relayed request and a lone 1", kAdd + "1", {}, {}, {kAdd + "1"}},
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
  // held bytes reach the longest length with the address still on the way.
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

TEST(ScheduleFramer, AFlushDeliversWhatIsHeldAsItStands) {
  // The flush comes after the long quiet: nothing more of those bytes is coming.
  const struct {
    const char* Name;
    std::string BeforeFlush, AfterFlush;
    std::vector<std::string> Messages;
  } cases[] = {
      {"between messages", kAdd + kFrom, kDelete + kFrom, {kAdd, kFrom, kDelete, kFrom}},
      {"a relayed request before its ']'", "1,1,,2001,2001,04,11,,,[年", "休]" + kFrom,
       {"1,1,,2001,2001,04,11,,,[年", "休]", kFrom}},
      {"a lone digit", "1", kAdd, {"1", kAdd}},
      {"an address cut inside", "2,192.168.", "0.5" + kAdd, {"2,192.168.", "0.5", kAdd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScheduleFramer framer;
    framer.Feed(Sj(c.BeforeFlush));
    framer.Flush();
    framer.Feed(Sj(c.AfterFlush));
    framer.Flush();
    EXPECT_EQ(Take(framer), Sj(c.Messages));
    EXPECT_FALSE(framer.HasPending());
  }
}

// ---- random relay pairs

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

TEST(ScheduleFramer, AnySplitOfRelayPairsGivesThemBack) {
  TStreamMaker make(20010411);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<AnsiString> messages;
    for (int i = 0; i < 40; ++i) {
      messages.push_back(i % 2 == 0 ? make.Relayed() : make.Origin());
      ASSERT_LE(messages.back().size(), kMaxMessageBytes);
    }
    // Receives of random lengths; a flush may fall only between messages.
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

// Every byte comes out once, in order, in messages of at most the longest length.
void ExpectWholeAndBounded(const std::vector<AnsiString>& receives, const TFramed& framed) {
  std::vector<AnsiString> all = framed.AtOnce;
  all.insert(all.end(), framed.AfterFlush.begin(), framed.AfterFlush.end());
  EXPECT_EQ(Join(all), Join(receives));
  for (const AnsiString& m : all) {
    EXPECT_FALSE(m.empty());
    EXPECT_LE(m.size(), kMaxMessageBytes);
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
    // The fuzz target's checks, with the first bytes as its receive sizes and its model's choices.
    const AnsiString all = Join(receives);
    EXPECT_EQ(FuzzScheduleFramer(reinterpret_cast<const std::uint8_t*>(all.data()), all.size()), 0);
  }
  EXPECT_EQ(FuzzScheduleFramer(nullptr, 0), 0);
}

// ---- joining and splitting relayed requests

std::string Result(const TServerMessage& m) {
  if (m.Kind == TServerMessage::smApply) return SjisToUtf8(m.Text);
  return (m.Kind == TServerMessage::smCut ? "cut from " : "too long from ") + m.Sender;
}

// The joiner's results for framed messages: applied texts as they stand, drops as "cut from X"
// or "too long from X". GiveUp at the end when asked.
std::vector<std::string> Joined(const std::vector<AnsiString>& messages, bool giveUp = false) {
  TRequestJoiner joiner;
  std::vector<std::string> out;
  auto take = [&] {
    TServerMessage m;
    while (joiner.Next(m)) out.push_back(Result(m));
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
const std::string kHead = "1,,2001,2001,04,11,,,[";

TEST(RequestJoiner, EveryRequestIsAppliedOnceAndWhole) {
  const TJoinCase cases[] = {
      {"two requests in one relayed message", {"1," + kA + kB, kHere}, {"1," + kA, "1," + kB, kHere}},
      {"three requests, each applied in order", {"1," + kA + kB + kA, kHere}, {"1," + kA, "1," + kB, "1," + kA, kHere}},
      {"a request in three pieces", {"1," + kHead + "山", kHere, "1,田年", kHere, "1,休]", kHere},
       {kHere, kHere, "1," + kA, kHere}},
      {"pieces of two senders in turn",
       {"1," + kHead + "山", kHere, "1,2,3,2001,2001,05", kThere, "1,田年休]", kHere, "1,,01,,,[出張]", kThere},
       {kHere, kThere, "1," + kA, kHere, "1," + kB, kThere}},
      {"a request cut in its head", {"1,1,,20", kHere, "1,01,2001,04,11,,,[山田年休]", kHere}, {kHere, "1," + kA, kHere}},
      // The next head cut at the end decides nothing yet: "]2" may be text.
      {"a whole request, then the start of the next one",
       {"1," + kA + "2,3,2001,20", kHere, "1,01,05,01,,,[出張]" + kA, kHere},
       {kHere, "1," + kA, "1," + kB, "1," + kA, kHere}},
      {"a head's first digit after the ']'", {"1," + kA + "1", kHere, "1,,,2001,2001,05,01,,,[x]", kHere},
       {kHere, "1," + kA, "1,1,,2001,2001,05,01,,,[x]", kHere}},
      // "1b" is no head: its first field is longer than one byte.
      {"a digit and a letter after an inner ']'", {"1," + kHead + "a]1b", kHere, "1,]", kHere},
       {kHere, "1," + kHead + "a]1b]", kHere}},
      {"a ']' that is the second byte of ゾ ends nothing", {"1," + kHead + "ゾ", kHere, "1,]", kHere},
       {kHere, "1," + kHead + "ゾ]", kHere}},
      {"addresses that differ in their last digit", {"1," + kHead + "山", kHere, "1," + kHead + "田", "2,10.0.0.12",
                                                     "1,]", "2,10.0.0.12", "1,]", kHere},
       {kHere, "2,10.0.0.12", "1," + kHead + "田]", "2,10.0.0.12", "1," + kHead + "山]", kHere}},
      {"the relay of an empty receive", {"1,", kHere, "1," + kA, kHere}, {kHere, "1," + kA, kHere}},
  };
  for (const TJoinCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Joined(Sj(c.Messages), c.GiveUp), c.Results);
  }
}

TEST(RequestJoiner, WhatCannotBeWholeIsReportedOrGoesToTheHandler) {
  const TJoinCase cases[] = {
      // Applied as far as it looked whole at the end of its piece; the rest is reported once.
      {"a first piece that looks whole", {"1," + kHead + "a]", kHere, "1,b]", kHere},
       {"1," + kHead + "a]", kHere, kHere, "cut from 10.0.0.1"}},
      {"its rest in several pieces", {"1," + kHead + "a]", kHere, "1,1", kHere, "1,b", kHere, "1,]" + kA, kHere},
       {"1," + kHead + "a]", kHere, kHere, kHere, "cut from 10.0.0.1", "1," + kA, kHere}},
      {"a start not continued by the sender's next message", {"1," + kHead + "山", kHere, "1," + kB, kHere},
       {kHere, "1," + kB, kHere, "cut from 10.0.0.1"}},
      {"the rest of a request whose start never came", {"1,田年休]", kHere}, {kHere, "cut from 10.0.0.1"}},
      {"the rest of a request and a whole one in one message", {"1,田年休]" + kB, kHere},
       {"1," + kB, kHere, "cut from 10.0.0.1"}},
      {"a start that nothing follows", {"1," + kHead + "山", kHere}, {kHere, "cut from 10.0.0.1"}, true},
      {"a request given up before the next head is whole", {"1," + kA + "1,,20", kHere},
       {kHere, "1," + kA, "cut from 10.0.0.1"}, true},
      {"a text given up after an inner ']' and no head", {"1," + kHead + "a]1b", kHere},
       {kHere, "cut from 10.0.0.1"}, true},
      // No address after it: to the handler as it stands, which reports it.
      {"a relayed message that no address follows", {"1,1,,2001"}, {"1,1,,2001"}, true},
      {"a start whose address never came", {"1," + kHead + "山", "x,abc"}, {"1," + kHead + "山", "x,abc"}},
      {"relayed requests without their addresses", {"1," + kA, "1," + kB}, {"1," + kA, "1," + kB}},
      {"a request of no known shape goes whole to the handler", {"1,1,,2001,04,11,,,[x]", kHere},
       {"1,1,,2001,04,11,,,[x]", kHere}},
      {"an address alone, an empty address, bytes of no message", {kHere, "2,", "x,abc"}, {kHere, "2,", "x,abc"}},
  };
  for (const TJoinCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Joined(Sj(c.Messages), c.GiveUp), c.Results);
  }
}

TEST(RequestJoiner, ARequestUpToItsBoundIsJoinedAndOneByteMoreDropped) {
  for (std::size_t extra : {0u, 1u}) {
    SCOPED_TRACE(extra);
    const AnsiString request = AddEntryRequest(EntryOfLength(kMaxJoinedRequestBytes - 3 + extra));
    ASSERT_EQ(request.size(), kMaxJoinedRequestBytes + extra);
    std::vector<AnsiString> messages;
    for (std::size_t at = 0; at < request.size(); at += kMaxRequestBytes) {
      messages.push_back("1," + request.substr(at, kMaxRequestBytes));
      messages.push_back(Sj(kHere));
    }
    messages.push_back(Sj("1," + kA));
    messages.push_back(Sj(kHere));
    std::vector<std::string> results = Joined(messages);
    // The pieces after a request dropped as too long continue nothing: the next request stands.
    std::erase(results, kHere);
    EXPECT_EQ(results, (std::vector<std::string>{extra ? "too long from 10.0.0.1" : SjisToUtf8("1," + request),
                                                 "1," + kA}));
  }
}

TEST(RequestJoiner, PiecesWaitForAtMostSixtyFourSenders) {
  TRequestJoiner joiner;
  std::vector<std::string> out;
  auto take = [&] {
    TServerMessage m;
    while (joiner.Next(m))
      if (m.Kind != TServerMessage::smApply || m.Text[0] == '1') out.push_back(Result(m));
  };
  auto address = [](int i) { return "2,10.0." + std::to_string(i / 100) + "." + std::to_string(i % 100); };
  const int senders = static_cast<int>(kMaxPendingSenders) + 6;
  for (int i = 0; i < senders; ++i) {
    joiner.Take(Sj("1," + kHead + "山"));
    joiner.Take(address(i));
    take();
    EXPECT_LE(joiner.PendingSenders(), kMaxPendingSenders);
  }
  // The oldest went as each newer one came.
  std::vector<std::string> dropped;
  for (int i = 0; i < 6; ++i) dropped.push_back("cut from " + address(i).substr(2));
  EXPECT_EQ(out, dropped);
  out.clear();
  for (int i = 0; i < senders; ++i) {
    joiner.Take(Sj("1,田" + std::to_string(i) + "]"));
    joiner.Take(address(i));
    take();
  }
  for (int i = 0; i < senders; ++i)
    EXPECT_EQ(out[static_cast<std::size_t>(i)],
              i < 6 ? "cut from " + address(i).substr(2) : "1," + kHead + "山田" + std::to_string(i) + "]");
  EXPECT_FALSE(joiner.HasPending());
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

// ---- the stream with its quiet

using TTime = TServerStream::TClock::time_point;
constexpr TTime kT0{std::chrono::hours(1)};
using std::chrono::milliseconds;

std::vector<std::string> Results(TServerStream& stream) {
  std::vector<std::string> out;
  TServerMessage m;
  while (stream.Next(m)) out.push_back(Result(m));
  return out;
}

TEST(ServerStream, AStallShorterThanTheQuietChangesNothingWhereverItFalls) {
  // The server's stream of a request whose text holds "]" and digits, then one cut in its head,
  // from addresses whose last digit the next message's "1" follows.
  const AnsiString stream = Sj("1,1,,2001,2001,03,01,,,[山田年休]午前]2,10.0.0.12" "1,1,,2002,2002,12,2" "2,10.0.0.1"
                               "1,2,,,[一斉2]2,10.0.0.1");
  const std::vector<std::string> expected = {
      "1,1,,2001,2001,03,01,,,[山田年休]午前]", "2,10.0.0.12", "2,10.0.0.1", "1,1,,2002,2002,12,22,,,[一斉2]",
      "2,10.0.0.1"};
  for (std::size_t i = 1; i < stream.size(); ++i) {
    SCOPED_TRACE(i);
    TServerStream s;
    std::vector<std::string> out;
    s.Feed(std::string_view(stream).substr(0, i), kT0);
    for (int ms : {0, 100, 500, 999}) {
      s.Quiet(kT0 + milliseconds(ms));
      for (std::string& r : Results(s)) out.push_back(std::move(r));
    }
    s.Feed(std::string_view(stream).substr(i), kT0 + milliseconds(999));
    s.Quiet(kT0 + milliseconds(1998));
    for (std::string& r : Results(s)) out.push_back(std::move(r));
    EXPECT_TRUE(s.HasPending());
    s.Quiet(kT0 + milliseconds(1999));
    for (std::string& r : Results(s)) out.push_back(std::move(r));
    ASSERT_EQ(out, expected);
    EXPECT_FALSE(s.HasPending());
  }
}

TEST(ServerStream, TheQuietTakesWhatIsHeldAsItStandsAndGivesUpPieces) {
  TServerStream s;
  EXPECT_EQ(s.QuietLeft(kT0), milliseconds(0));
  s.Feed(Sj(kAdd), kT0);
  EXPECT_EQ(s.QuietLeft(kT0 + milliseconds(400)), milliseconds(600));
  s.Quiet(kT0 + milliseconds(999));
  EXPECT_TRUE(Results(s).empty());
  s.Quiet(kT0 + kPieceQuiet);
  EXPECT_EQ(Results(s), std::vector<std::string>{kAdd});
  EXPECT_FALSE(s.HasPending());

  s.Feed(Sj("1," + kHead + "山" + kHere), kT0 + milliseconds(2000));
  s.Quiet(kT0 + milliseconds(3000));
  EXPECT_EQ(Results(s), (std::vector<std::string>{kHere, "cut from 10.0.0.1"}));
  EXPECT_FALSE(s.HasPending());
}

// ---- the server's streams, modelled

// Runs the model of one seed: the events the stream gives against those its grammar says.
void ExpectModelRead(std::uint32_t seed) {
  framercheck::TChoices choices(seed);
  framercheck::TModelOptions options;
  options.LongTexts = seed % 4 == 0;
  const framercheck::TModel model = framercheck::MakeModel(choices, options);
  const std::vector<std::string> expected = framercheck::Expected(model);
  const std::vector<std::string> read = framercheck::ReadModel(choices, model);
  if (read == expected) return;
  std::size_t i = 0;
  while (i < read.size() && i < expected.size() && read[i] == expected[i]) ++i;
  ADD_FAILURE() << "seed " << seed << ": event " << i << " of " << expected.size() << " is "
                << (i < read.size() ? SjisToUtf8(read[i]) : "(none)") << ", expected "
                << (i < expected.size() ? SjisToUtf8(expected[i]) : "(none)");
}

TEST(ServerStream, RandomStreamsOfTheRelayAreReadAsTheirGrammarSays) {
  // KORINTA_MODEL_SEED=<n> runs that one seed alone.
  if (const char* one = std::getenv("KORINTA_MODEL_SEED")) {
    ExpectModelRead(static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10)));
    return;
  }
  for (std::uint32_t seed = 1; seed <= 3000 && !HasFailure(); ++seed) ExpectModelRead(seed);
}

TEST(ServerStream, TheModelsGrammarHoldsItsOwnCases) {
  // The model's oracle against streams written out by hand.
  framercheck::TModel m;
  m.Senders.push_back({"10.0.0.1", Sj(kA + "1,,2001,2001,04,11,,,[a]b]"), {0, Sj(kA).size()},
                       {Sj(kA).find('['), Sj(kA).size() + Sj(kHead).size() - 1}});
  const std::size_t split = Sj(kA).size() + Sj(kHead).size() + 2;
  m.Relays = {{0, 0, 5}, {0, 5, split}, {0, split, m.Senders[0].Bytes.size()}};
  for (const framercheck::TModelRelay& r : m.Relays)
    m.Stream += "1," + m.Senders[0].Bytes.substr(r.From, r.To - r.From) + "2,10.0.0.1";
  const std::vector<std::string> expected = {"origin 2,10.0.0.1", "apply 1," + Sj(kA), "apply 1,1,,2001,2001,04,11,,,[a]",
                                             "origin 2,10.0.0.1", "origin 2,10.0.0.1", "cut 10.0.0.1"};
  EXPECT_EQ(framercheck::Expected(m), expected);
  framercheck::TChoices none(nullptr, 0);
  EXPECT_EQ(framercheck::ReadModel(none, m), expected);
}

}  // namespace
