// The protocol client against a scripted server on 127.0.0.1: messages in (whole, joined or
// split over receives), store, list, file and status out; the requests the commands and the
// entry dialog send; the error path and the close path.
#include <QDir>

#include "calendar/Julius.h"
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
  ASSERT_TRUE(SpinUntil([&] { return Status() == c.status; })) << Status();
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
        FramingCase{"UnknownKindNamesItsSecondField", {"x,abc"}, "", "予定データがabcにより更新されました。"}),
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
