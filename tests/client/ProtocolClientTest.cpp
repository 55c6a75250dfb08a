// The protocol client against a scripted server on 127.0.0.1: messages in (whole, joined or
// split over receives, with the network stalling between them, and as the model of the relay
// makes them), store, list, file and status out; the requests the commands and the entry dialog
// send; the error path and the close path.
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

#include "calendar/Julius.h"
#include "fuzz/FramerCheck.h"
#include "platform/rtl/Classes.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/client/ScriptedPeer.h"

using namespace clienttest;

namespace {

class Protocol : public ClientWindows {
 protected:
  // A network start with Store in "yotei.dat", connected to the peer.
  void StartConnected(const std::string& Store = "") {
    if (!Store.empty()) Write("yotei.dat", Store);
    WriteIni("[NetWork]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(FPeer.Port()) + "\r\n");
    Start();
    ASSERT_TRUE(FPeer.Accept());
    ASSERT_TRUE(SpinUntil([&] { return Status().find("にログインしました。") != std::string::npos; }));
    Form1->MonthlyCalendar1->SetJuliusDay(ToJulian(2001, 4, 9));
  }
  void Send(const std::string& Utf8Piece) {
    ASSERT_TRUE(FPeer.SendPiece(Utf8Piece.empty() ? std::string() : Sj(Utf8Piece),
                                Form1->TCPClient1->SocketHandle()));
  }
  // Sends raw bytes (a piece may end inside a double-byte character).
  void SendBytes(const std::string& Bytes) {
    ASSERT_TRUE(FPeer.SendPiece(Bytes, Form1->TCPClient1->SocketHandle()));
  }
  // The network stalls for Ms milliseconds; the client's loop and timers run meanwhile.
  static void Stall(int Ms) {
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  std::string StoreText() const {
    std::string t;
    for (const std::string& l : StoreLines()) t += l + "\r\n";
    return t;
  }
  // Store, the other two calendars, list and file all agree.
  void ExpectAllEqual() {
    for (TCustomCalendarEx* cal : {static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                                   static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)})
      EXPECT_EQ(Lines(cal->SpecialDayList()), StoreLines());
    EXPECT_EQ(ListLines().size(), StoreLines().size());
    EXPECT_EQ(Read("yotei.dat"), StoreText());
  }
  void Select(const std::string& ListLine) {
    for (int j = 0; j < Form1->ListBox1->Items()->Count(); ++j)
      if (Utf8(Form1->ListBox1->Items()->Get(j)) == ListLine) Form1->ListBox1->SetItemIndex(j);
  }

  ScriptedPeer FPeer;
};

// Framing: the same messages however the receives cut or join them.
struct FramingCase {
  const char* name;
  std::vector<std::string> pieces;  // Shift-JIS bytes, each one receive
  std::string store;                // "yotei.dat" after
  std::string status;
};

const std::string kAdd = "1,1,,2001,2001,04,11,,,[" + Utf8ToSjis("年休") + "]";
const std::string kOrigin = "2,192.168.0.5";
const std::string kStored = "2001,2001,04,11,,,[年休]\r\n";
const std::string kByOrigin = "予定データが192.168.0.5により更新されました。";

class Framing : public Protocol, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, EveryMessageIsAppliedOnceAndWhole) {
  const FramingCase& c = GetParam();
  StartConnected();
  for (const std::string& p : c.pieces) SendBytes(p);
  // The last message may wait for the quiet after the last receive.
  ASSERT_TRUE(SpinUntil([&] { return !Form1->ServerBytesPending(); }));
  EXPECT_EQ(Status(), c.status);
  EXPECT_EQ(StoreText(), c.store);
  ExpectAllEqual();
}

// Cuts S after the given byte counts.
std::vector<std::string> Cut(const std::string& S, std::vector<size_t> At) {
  std::vector<std::string> v;
  size_t from = 0;
  for (size_t a : At) {
    v.push_back(S.substr(from, a - from));
    from = a;
  }
  v.push_back(S.substr(from));
  return v;
}

const size_t kInsideKanji = kAdd.find(Utf8ToSjis("年")) + 1;

// An add request of Bytes bytes: a date, then a bracketed text of double-byte characters.
std::string LongAdd(size_t Bytes) {
  std::string r = "1,,2001,2001,04,11,,,[";
  while (r.size() + 3 <= Bytes) r += Utf8ToSjis("休");
  while (r.size() + 1 < Bytes) r += 'a';
  return r + "]";
}

// Request as the server relays it when it arrives in receives of 1024 bytes: each piece as
// "1," + piece, followed by the sender's address.
std::vector<std::string> RelayedInPieces(const std::string& Request) {
  std::vector<std::string> v;
  for (size_t at = 0; at < Request.size(); at += 1024) v.push_back("1," + Request.substr(at, 1024) + kOrigin);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Receives, Framing,
    ::testing::Values(
        FramingCase{"RequestThenOrigin", {kAdd, kOrigin}, kStored, kByOrigin},
        FramingCase{"RequestAndOriginInOneReceive", {kAdd + kOrigin}, kStored, kByOrigin},
        FramingCase{"SplitInsideADoubleByteCharacter", Cut(kAdd + kOrigin, {9, kInsideKanji, kAdd.size() + 4}),
                    kStored, kByOrigin},
        FramingCase{"ByteByByte", Cut(kAdd + kOrigin, [] {
                      std::vector<size_t> at;
                      for (size_t i = 1; i < kAdd.size() + kOrigin.size(); ++i) at.push_back(i);
                      return at;
                    }()),
                    kStored, kByOrigin},
        FramingCase{"TwoAddsAndOriginsInOneReceive",
                    {kAdd + kOrigin + "1,1,,2001,2001,05,01,,,[x]" + kOrigin},
                    kStored + "2001,2001,05,01,,,[x]\r\n", kByOrigin},
        // A request that ends the buffer is applied after the quiet.
        FramingCase{"RequestAlone", {kAdd}, kStored, "予定データがにより更新されました。"},
        FramingCase{"OriginAloneAfterTheQuiet", {kAdd, "2,127.0.0.1"}, kStored,
                    "予定データが127.0.0.1により更新されました。"},
        // Weekday and week joined into the sixth field.
        FramingCase{"WeekdayAndWeekJoined", {"1,1,,2001,2001,04,11,2,3,[x]2,10.0.0.1"},
                    "2001,2001,04,11,,23,[x]\r\n", "予定データが10.0.0.1により更新されました。"},
        FramingCase{"UnknownKindNamesItsSecondField", {"x,abc"}, "", "予定データがabcにより更新されました。"},
        // Two requests sent in one send reach the client as one relayed message.
        FramingCase{"TwoRequestsInOneRelayedMessage",
                    {"1," + kAdd.substr(2) + "1,,2001,2001,05,01,,,[x]" + kOrigin},
                    kStored + "2001,2001,05,01,,,[x]\r\n", kByOrigin},
        FramingCase{"AnAddAndADeleteOfItInOneRelayedMessage",
                    {"1," + kAdd.substr(2) + "2,0,2001,2001,04,11,,,[" + Utf8ToSjis("年休") + "]" + kOrigin}, "",
                    kByOrigin},
        // A request the relay cut: each piece followed by its sender's address.
        FramingCase{"ARequestCutInsideADoubleByteCharacter",
                    {kAdd.substr(0, kInsideKanji) + kOrigin, "1," + kAdd.substr(kInsideKanji) + kOrigin}, kStored,
                    kByOrigin},
        FramingCase{"ARequestCutInItsHead", {"1,1,,2001,20" + kOrigin, "1,01,04,11,,,[" + Utf8ToSjis("年休") + "]" + kOrigin},
                    kStored, kByOrigin},
        FramingCase{"ARequestLongerThanOneReceive", RelayedInPieces(LongAdd(2300)),
                    SjisToUtf8(LongAdd(2300).substr(3)) + "\r\n", kByOrigin}),
    [](const auto& Info) { return std::string(Info.param.name); });

// A relayed delete removes the entry it carries, found exactly first, wherever it is listed.
struct RelayedDeleteCase {
  const char* name;
  std::string store;
  std::string message;
  std::string after;
};

class RelayedDelete : public Protocol, public ::testing::WithParamInterface<RelayedDeleteCase> {};

TEST_P(RelayedDelete, RemovesTheCarriedEntry) {
  const RelayedDeleteCase& c = GetParam();
  StartConnected(c.store);
  Send(c.message + "2,127.0.0.1");
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが127.0.0.1により更新されました。"; })) << Status();
  EXPECT_EQ(StoreText(), c.after);
  ExpectAllEqual();
}

const std::string kTwo = "2001,2001,04,11,,,[A休]\r\n2001,2001,04,12,,,[B休]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, RelayedDelete,
    ::testing::Values(
        RelayedDeleteCase{"AtItsPosition", kTwo, "1,2,1,2001,2001,04,12,,,[B休]", "2001,2001,04,11,,,[A休]\r\n"},
        // The sender's list differs: the carried entry goes, not the one at that position here.
        RelayedDeleteCase{"AtAnotherPosition", kTwo, "1,2,0,2001,2001,04,12,,,[B休]", "2001,2001,04,11,,,[A休]\r\n"},
        RelayedDeleteCase{"PositionOutsideTheList", kTwo, "1,2,7,2001,2001,04,11,,,[A休]",
                          "2001,2001,04,12,,,[B休]\r\n"},
        RelayedDeleteCase{"PositionMinusOneChangesNothing", kTwo, "1,2,-1,2001,2001,04,12,,,[B休]", kTwo},
        RelayedDeleteCase{"NotInTheStore", kTwo, "1,2,0,2001,2001,04,13,,,[C休]", kTwo},
        RelayedDeleteCase{"ExactBeforeCaseBlind", "2001,2001,04,11,,,[yamada]\r\n2001,2001,04,11,,,[Yamada]\r\n",
                          "1,2,0,2001,2001,04,11,,,[Yamada]", "2001,2001,04,11,,,[yamada]\r\n"},
        RelayedDeleteCase{"CaseBlindWithoutExact", "2001,2001,04,11,,,[yamada]\r\n", "1,2,0,2001,2001,04,11,,,[YAMADA]",
                          ""}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST_F(Protocol, OriginWithoutAddressIsReportedAndTheStatusStays) {
  StartConnected();
  Send("1,1,,2001,2001,04,11,,,[x]");
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データがにより更新されました。"; }));
  ExpectBoxes(1);
  FBoxes.Boxes.clear();
  Send("2,");
  ASSERT_TRUE(SpinUntil([&] { return FBoxes.Boxes.size() == 1; }));
  EXPECT_EQ(FBoxes.Text(0), "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (1)");
  EXPECT_EQ(Status(), "予定データがにより更新されました。");
  // The next message is applied as usual.
  Send("2,10.0.0.2");
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが10.0.0.2により更新されました。"; }));
}

// A relayed add whose date the calendars cannot read (a hostile or broken peer) is refused
// before anything changes: the store, the calendars, the list and the file stay equal.
TEST_F(Protocol, ARelayedAddTheCalendarsCannotReadChangesNothing) {
  StartConnected("2001,2001,04,11,,,[年休]\r\n");
  Send("1,1,,2001,9999999999,04,11,,,[a]");
  ASSERT_TRUE(SpinUntil([&] { return FBoxes.Boxes.size() == 1; }));
  EXPECT_EQ(FBoxes.Text(0), "'9999999999' は整数ではありません");
  FBoxes.Boxes.clear();
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[年休]"});
  ExpectAllEqual();
  // The next message is applied as usual.
  Send("1,1,,2001,2001,04,12,,,[b]");
  ASSERT_TRUE(SpinUntil([&] { return StoreLines().size() == 2; }));
  ExpectAllEqual();
}

// A request that cannot be completed is not applied, and the status bar says so.
TEST_F(Protocol, APieceTheSenderDoesNotContinueIsDroppedAndSaidSo) {
  StartConnected();
  SendBytes(kAdd.substr(0, kInsideKanji) + kOrigin);
  SendBytes("1,1,,2001,2001,05,01,,,[x]" + kOrigin);
  ASSERT_TRUE(SpinUntil([&] { return Status().find("途中で切れていた") != std::string::npos; })) << Status();
  EXPECT_EQ(Status(), "192.168.0.5からの予定データが途中で切れていたため、反映しませんでした。");
  EXPECT_EQ(StoreText(), "2001,2001,05,01,,,[x]\r\n");
  ExpectAllEqual();
}

TEST_F(Protocol, APieceNothingFollowsIsDroppedAfterTheQuiet) {
  StartConnected();
  SendBytes(kAdd.substr(0, kInsideKanji) + kOrigin);
  // The address is applied (the file written), then the piece given up.
  ASSERT_TRUE(SpinUntil([&] { return Status().find("途中で切れていた") != std::string::npos; })) << Status();
  EXPECT_EQ(Status(), "192.168.0.5からの予定データが途中で切れていたため、反映しませんでした。");
  EXPECT_TRUE(StoreLines().empty());
  EXPECT_EQ(Read("yotei.dat"), "");
  // The sender's next request is applied as usual.
  SendBytes("1,1,,2001,2001,05,01,,,[x]" + kOrigin);
  ASSERT_TRUE(SpinUntil([&] { return Status() == kByOrigin; })) << Status();
  EXPECT_EQ(StoreText(), "2001,2001,05,01,,,[x]\r\n");
}

// The server always sends its relayed bytes and then the sender's address: a stall of the
// network anywhere (shorter than the second the client waits for a rest) changes when a request
// is applied, never what is applied or whom the status names.
struct StallCase {
  const char* name;
  std::vector<std::pair<std::string, int>> pieces;  // UTF-8 bytes of one receive, then a stall (ms)
  std::string store;
  std::string status;
};

class Stalls : public Protocol, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stalls, ChangeWhenNotWhat) {
  const StallCase& c = GetParam();
  StartConnected();
  for (const auto& [piece, stall] : c.pieces) {
    Send(piece);
    Stall(stall);
  }
  ASSERT_TRUE(SpinUntil([&] { return !Form1->ServerBytesPending(); }));
  EXPECT_EQ(Status(), c.status);
  EXPECT_EQ(StoreText(), c.store);
  ExpectAllEqual();
}

const std::string kInner = "1,1,,2001,2001,03,01,,,[山田年休]午前]";
const std::string kInnerStored = "2001,2001,03,01,,,[山田年休]午前]\r\n";
const std::string kBy10005 = "予定データが10.0.0.5により更新されました。";

INSTANTIATE_TEST_SUITE_P(
    Network, Stalls,
    ::testing::Values(
        StallCase{"AfterAnInnerBracket", {{"1,1,,2001,2001,03,01,,,[山田年休]", 200}, {"午前]2,10.0.0.5", 0}},
                  kInnerStored, kBy10005},
        StallCase{"BeforeTheAddress", {{kInner, 200}, {"2,10.0.0.5", 0}}, kInnerStored, kBy10005},
        StallCase{"AfterTheAddressComma", {{kInner + "2,", 200}, {"10.0.0.5", 0}}, kInnerStored, kBy10005},
        StallCase{"InsideTheAddress", {{kInner + "2,10.0.0.1", 200}, {"2", 0}}, kInnerStored,
                  "予定データが10.0.0.12により更新されました。"},
        // The pieces of 10.0.0.12 stay its own, not 10.0.0.1's.
        StallCase{"InsideTheAddressOfAPiece",
                  {{"1,1,,2001,2001,04,11,,,[山2,10.0.0.1", 200}, {"2", 0}, {"1,田]2,10.0.0.12", 0}},
                  "2001,2001,04,11,,,[山田]\r\n", "予定データが10.0.0.12により更新されました。"},
        StallCase{"InsideTheFirstComma", {{"1", 200}, {kInner.substr(1) + "2,10.0.0.5", 0}}, kInnerStored, kBy10005},
        StallCase{"InsideAHead", {{"1,1,,2001,20", 200}, {"01,03,01,,,[山田年休]午前]2,10.0.0.5", 0}}, kInnerStored,
                  kBy10005},
        StallCase{"EverywhereInTurn",
                  {{"1,1", 150}, {",,2001,2001,03,", 150}, {"01,,,[山田年休]", 150}, {"午前]2", 150}, {",10.", 150},
                   {"0.0.5", 0}},
                  kInnerStored, kBy10005},
        // The relay cut a request after "]1b" of its text: "1b" starts no request.
        StallCase{"AHeadsDigitInsideTheText",
                  {{"1,1,,2001,2001,04,11,,,[a]1b2,10.0.0.1", 200}, {"1,]2,10.0.0.1", 0}},
                  "2001,2001,04,11,,,[a]1b]\r\n", "予定データが10.0.0.1により更新されました。"},
        // The relay cut a request right after a field ending in 2: no address follows that "2,".
        StallCase{"ARelayCutAfterAFieldEndingInTwo",
                  {{"1,1,,2002,2002,12,22,,,[一斉1]1,,2002,2002,12,2,127.0.0.1", 0},
                   {"1,22,,,[一斉2]2,127.0.0.1", 0}},
                  "2002,2002,12,22,,,[一斉1]\r\n2002,2002,12,22,,,[一斉2]\r\n",
                  "予定データが127.0.0.1により更新されました。"},
        StallCase{"ARelayCutInsideAFieldEndingInTwo",
                  {{"1,1,,2002,2002,12,22,,,[一斉1]1,,2002,2002,12,22,127.0.0.1", 0},
                   {"1,2,,,[一斉2]2,127.0.0.1", 0}},
                  "2002,2002,12,22,,,[一斉1]\r\n2002,2002,12,22,,,[一斉2]\r\n",
                  "予定データが127.0.0.1により更新されました。"},
        StallCase{"ADeleteCutAfterItsKind",
                  {{"1,1,,2002,2002,12,22,,,[一斉1]2,2,127.0.0.1", 0}, {"1,0,2002,2002,12,22,,,[一斉1]2,127.0.0.1", 0}},
                  "", "予定データが127.0.0.1により更新されました。"}),
    [](const auto& Info) { return std::string(Info.param.name); });

// A peer sending cut pieces under made-up addresses holds pieces of at most 64 senders: the
// oldest are dropped with the cut status, the others still joined.
TEST_F(Protocol, PiecesOfAtMostSixtyFourSendersWait) {
  StartConnected();
  const int senders = static_cast<int>(kMaxPendingSenders) + 6;
  auto address = [](int i) { return "2,10.0.1." + std::to_string(i); };
  std::string pieces, rests, stored;
  for (int i = 0; i < senders; ++i) {
    pieces += Sj("1,1,,2001,2001,04,11,,,[山") + address(i);
    rests += Sj("1,田" + std::to_string(i) + "]") + address(i);
    if (i >= senders - static_cast<int>(kMaxPendingSenders))
      stored += "2001,2001,04,11,,,[山田" + std::to_string(i) + "]\r\n";
  }
  SendBytes(pieces);
  SendBytes(rests);
  ASSERT_TRUE(SpinUntil([&] { return !Form1->ServerBytesPending(); }));
  EXPECT_EQ(Status(), "予定データが10.0.1.69により更新されました。");
  EXPECT_EQ(StoreText(), stored);
  ExpectAllEqual();
}

// The model of the server (fuzz/FramerCheck.h) through the real socket and the main window: random
// honest requests of several senders as the server relays them, the stream cut into receives
// with stalls between them. Every store line as the grammar says, the status naming the last
// sender, and no box.
class ModelledRelay : public Protocol, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ModelledRelay, StoreAndStatusAsTheGrammarSays) {
  const std::uint32_t seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  framercheck::TChoices choices(seed);
  framercheck::TModelOptions options;
  options.MaxSenders = 4;
  options.MaxRequests = 8;
  options.LongTexts = seed % 4 == 0;
  options.StoreSafe = true;
  const framercheck::TModel model = framercheck::MakeModel(choices, options);
  // The store and the status the grammar's events leave.
  std::vector<std::string> store;
  std::string status;
  for (const std::string& e : framercheck::Expected(model)) {
    if (e.rfind("origin 2,", 0) == 0) {
      status = "予定データが" + e.substr(9) + "により更新されました。";
    } else if (e.rfind("cut ", 0) == 0) {
      status = e.substr(4) + "からの予定データが途中で切れていたため、反映しませんでした。";
    } else {
      const std::vector<AnsiString> f = SplitCommaText(e.substr(6));
      const std::string entry = Utf8(e.substr(e.find(',', 10) + 1));
      if (f[1] == "1") store.push_back(entry);
      if (f[1] == "2" && f[2] != "-1")
        if (auto at = std::find(store.begin(), store.end(), entry); at != store.end()) store.erase(at);
      status = "予定データがにより更新されました。";
    }
  }
  StartConnected();
  for (std::size_t at = 0; at < model.Stream.size();) {
    const auto length = static_cast<std::size_t>(choices.Chance(4) ? choices.Between(1, 3) : choices.Between(1, 1024));
    SendBytes(model.Stream.substr(at, length));
    at += length;
    if (choices.Chance(8)) Stall(static_cast<int>(choices.Between(20, 250)));
  }
  ASSERT_TRUE(SpinUntil([&] { return !Form1->ServerBytesPending(); }));
  EXPECT_EQ(StoreLines(), store);
  EXPECT_EQ(Status(), status);
  ExpectAllEqual();
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelledRelay, ::testing::Range<std::uint32_t>(1, 9),
                         [](const auto& Info) { return "Seed" + std::to_string(Info.param); });

// Relayed adds whose text would not end in its "]" are refused before anything changes.
struct RefusedCase {
  const char* name;
  std::string message;  // Shift-JIS bytes
  std::string box;
};

class RefusedAdd : public Protocol, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedAdd, ChangesNothingAndWritesNothing) {
  const RefusedCase& c = GetParam();
  // Line ends the program never writes: a rewrite of the file would show.
  Write("yotei.dat", "2001,2001,04,10,,,[a]\n");
  StartConnected();
  const std::string login = Status();
  SendBytes(c.message);
  if (c.box.empty()) {
    ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが途中で切れていたため、反映しませんでした。"; }))
        << Status();
  } else {
    ExpectBoxes(1);
    ASSERT_TRUE(SpinUntil([&] { return FBoxes.Boxes.size() == 1; }));
    EXPECT_EQ(FBoxes.Text(0), c.box);
    EXPECT_EQ(Status(), login);
  }
  korinta::test::ProcessEvents();
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,10,,,[a]"});
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月10日[a]"});
  EXPECT_EQ(Read("yotei.dat"), "2001,2001,04,10,,,[a]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RefusedAdd,
    ::testing::Values(
        RefusedCase{"NulInsideTheText", std::string("1,1,,2001,2001,04,11,,,[a\0b]", 28), "受信した予定データが壊れています。"},
        RefusedCase{"BlankInsideTheText", "1,1,,2001,2001,04,11,,,[a b]", "受信した予定データが壊れています。"},
        // "]" as the second byte of ゾ: the text ends in half a character; no address follows.
        RefusedCase{"LastByteIsATrailByte", "1,1,,2001,2001,04,11,,,[\x83]", "受信した予定データが壊れています。"},
        // Fewer fields than an add has, and no address after it: the index error.
        RefusedCase{"AnAddOfTooFewFields", "1,1,,2001,2001,04,11", "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (9)"},
        // A position that is no number: the conversion error, the request whole.
        RefusedCase{"DeletePositionNotANumber", "1,2,abc,2001,2001,04,10,,,[a]", "'abc' は整数ではありません"}),
    [](const auto& Info) { return std::string(Info.param.name); });

// While the error box of one received message is open, further failing messages open no box:
// they are counted and told in the status bar when it closes.
TEST_F(Protocol, ErrorBoxesOfReceivedMessagesNeverStack) {
  StartConnected();
  const std::string bad = "1,2,abc,2001,2001,04,10,,,[a]" + kOrigin;
  std::string rest;
  for (int i = 0; i < 19; ++i) rest += bad;
  rest += "1,1,,2001,2001,05,01,,,[x]" + kOrigin;
  int depth = 0, deepest = 0;
  FBoxes.OnBox = [&](const TMessageBoxRequest&) {
    deepest = std::max(deepest, ++depth);
    // As a real box does: a nested loop runs while it is open, and more messages come.
    if (depth == 1) {
      FPeer.SendPiece(rest, Form1->TCPClient1->SocketHandle());
      SpinUntil([&] { return StoreLines().size() == 1; }, 3000);
    }
    --depth;
  };
  ExpectBoxes(1);
  SendBytes(bad);
  ASSERT_TRUE(SpinUntil([&] { return Status() == "ほかに19件の受信データを反映できませんでした。"; })) << Status();
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(StoreText(), "2001,2001,05,01,,,[x]\r\n");
}

// A quiet is a time with nothing waiting to be read: the held address is not taken as ended
// while the bytes after it wait unread, so it never takes the next message's first digit.
TEST_F(Protocol, AHeldAddressWaitsForTheBytesStillUnread) {
  StartConnected();
  SendBytes(kAdd + kOrigin + "1");
  ASSERT_TRUE(FPeer.SendNow(",1,,2001,2001,05,01,,,[x]2,10.0.0.1"));
  const int fd = Form1->TCPClient1->SocketHandle();
  auto unread = [fd] {
    int n = 0;
    ::ioctl(fd, FIONREAD, &n);
    return n;
  };
  // The rest comes while the client is busy, well past the quiet: when the loop runs again, the
  // quiet timer is overdue and the bytes wait, whichever of them the loop takes first.
  QDeadlineTimer arrived(3000);
  while (unread() == 0 && !arrived.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(SpinUntil([&] { return Status() == "予定データが10.0.0.1により更新されました。"; })) << Status();
  EXPECT_EQ(StoreText(), kStored + "2001,2001,05,01,,,[x]\r\n");
}

TEST_F(Protocol, NewEntrySendsTheAddRequestAndChangesNothing) {
  StartConnected();
  WhenModal(Form2, [&] {
    Form2->ComboBox1->SetText(Sj("山田"));
    Form2->Edit1->SetText(Sj("年休"));
    Form2->Button1Click(Form2->Button1);
  });
  Form1->MonthlyCalendar1DblClick(Form1->MonthlyCalendar1);
  const std::string request = Sj("1,,2001,2001,04,09,,,[山田年休]");
  EXPECT_EQ(FPeer.Read(request.size()), request);
  EXPECT_TRUE(StoreLines().empty());
  EXPECT_FALSE(Exists("yotei.dat"));
}

TEST_F(Protocol, DeleteSendsThePositionAndTheEntryAndChangesNothing) {
  StartConnected("2001,2001,04,13,,,[c]\r\n2001,2001,04,10,,,[a]\r\n2001,2001,04,12,,,[b]\r\n"
                 "2001,2001,04,11,,,[年休]\r\n");
  Select("2001年04月11日[年休]");
  Form1->ToolbarButton975Click(Form1);
  const std::string request = Sj("2,1,2001,2001,04,11,,,[年休]");
  EXPECT_EQ(FPeer.Read(request.size()), request);
  EXPECT_EQ(StoreLines().size(), 4u);
  EXPECT_EQ(ListLines().size(), 4u);
}

TEST_F(Protocol, ModifySendsTheAddOnlyAfterTheDeleteCameBack) {
  StartConnected("2001,2001,04,10,,,[a]\r\n2001,2001,04,11,,,[年休]\r\n");
  Select("2001年04月11日[年休]");
  WhenModal(Form2, [&] {
    Form2->Edit1->SetText(Sj("出張"));
    Form2->Button1Click(Form2->Button1);
  });
  Form1->U1Click(Form1->U1);
  const std::string del = Sj("2,1,2001,2001,04,11,,,[年休]");
  const std::string add = Sj("1,,2001,2001,04,11,,,[出張]");
  EXPECT_EQ(FPeer.Read(del.size()), del);
  // Until the delete comes back, the old entry stays and nothing else is sent.
  EXPECT_EQ(StoreLines().size(), 2u);
  EXPECT_EQ(FPeer.ReadNow(), "");

  SendBytes("1," + del);
  EXPECT_EQ(FPeer.Read(add.size()), add);
  SendBytes("2,127.0.0.1");
  SendBytes("1," + add + "2,127.0.0.1");
  ASSERT_TRUE(SpinUntil([&] { return StoreLines().size() == 2 && StoreLines()[1] == "2001,2001,04,11,,,[出張]"; }));
  EXPECT_EQ(StoreText(), "2001,2001,04,10,,,[a]\r\n2001,2001,04,11,,,[出張]\r\n");
  ExpectAllEqual();
  EXPECT_EQ(FPeer.ReadNow(), "");
}

TEST_F(Protocol, ModifyEscSendsNothing) {
  StartConnected("2001,2001,04,11,,,[年休]\r\n");
  Select("2001年04月11日[年休]");
  WhenModal(Form2, [&] {
    char esc = 27;
    Form2->ComboBox1KeyPress(Form2->Edit1, esc);
  });
  Form1->U1Click(Form1->U1);
  EXPECT_EQ(FPeer.ReadNow(), "");
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[年休]"});
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[年休]"});
}

// The error path: the error box, the settings dialog, the notice and the main window closed, in
// this order; a second failure meanwhile opens nothing again.
TEST_F(Protocol, UnreachableServerRunsTheErrorPathOnce) {
  int closedPort;
  {
    ScriptedPeer gone;
    closedPort = gone.Port();
  }
  WriteIni("[NetWork]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(closedPort) + "\r\n");
  std::vector<std::string> order;
  FBoxes.OnBox = [&](const TMessageBoxRequest& Box) { order.push_back(SjisToUtf8(Box.Caption + ":" + Box.Text)); };
  Create();
  WhenModal(Form5, [&] {
    order.push_back("settings");
    // A second failure while the dialog is open.
    Form1->TCPClient1Error(Form1->TCPClient1, 111, "again");
    Form1->TCPClient1Close(Form1->TCPClient1, 0);
    order.push_back("settings closed");
    Form5->Close();
  });
  ExpectBoxes(2);
  Form1->Show();
  ASSERT_TRUE(SpinUntil([&] { return !Form1->Visible(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"ｴﾗｰ:接続が確立されませんでした", "settings", "settings closed",
                                             "KorintaTest:設定反映のために一度終了します。"}));
}

// A server that never answers: the attempt ends after its time in the error path, and an entry
// made meanwhile is told as not sent.
TEST_F(Protocol, AnUnansweredConnectionEndsInTheErrorPath) {
  SilentServer silent;
  WriteIni("[NetWork]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(silent.Port()) + "\r\n");
  std::vector<std::string> order;
  FBoxes.OnBox = [&](const TMessageBoxRequest& Box) {
    order.push_back(SjisToUtf8(Box.Text) + " / " + Status());
  };
  Create();
  EXPECT_EQ(Form1->TCPClient1->ConnectTimeout(), 10000u);
  Form1->TCPClient1->SetConnectTimeout(1500);
  WhenModal(Form5, [&] {
    order.push_back("settings");
    Form5->Close();
  });
  ExpectBoxes(2);
  Form1->Show();
  korinta::test::ProcessEvents();
  ASSERT_EQ(Form1->TCPClient1->SocketState(), ssConnecting);
  // An entry while the connection is being made.
  WhenModal(Form2, [&] {
    Form2->ComboBox1->SetText(Sj("山田"));
    Form2->Edit1->SetText(Sj("年休"));
    Form2->Button1Click(Form2->Button1);
  });
  Form1->MonthlyCalendar1DblClick(Form1->MonthlyCalendar1);
  ASSERT_TRUE(SpinUntil([&] { return !Form1->Visible(); }, 8000));
  const std::string unsent = "接続できなかったため、予定1件を送信できませんでした。";
  EXPECT_EQ(order, (std::vector<std::string>{"接続が確立されませんでした / " + unsent, "settings",
                                             "設定反映のために一度終了します。 / " + unsent}));
}

TEST_F(Protocol, ServerClosingEndsTheClient) {
  StartConnected();
  ExpectBoxes(1);
  FPeer.CloseClient();
  ASSERT_TRUE(SpinUntil([&] { return !Form1->Visible(); }));
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(FBoxes.Text(0), "サーバーエラーです。クローズします");
  EXPECT_EQ(Form1->TCPClient1->SocketState(), ssClosed);
}

}  // namespace
