// The main window's side of the schedule protocol: the connection's four events, the received
// bytes cut into whole messages and applied to the store, and the order of the requests sent.
#include <algorithm>
#include <chrono>
#include <vector>

#include "client/ScheduleProtocol.h"
#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit5.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

namespace {

// A message's fields; reading one that is not there raises the list-index error.
class TFields {
 public:
  explicit TFields(const AnsiString& Message) : FItems(SplitCommaText(Message)) {}
  // Field Number, counted from 1.
  const AnsiString& operator()(std::size_t Number) const {
    if (Number > FItems.size()) ListIndexError(static_cast<int>(Number - 1));
    return FItems[Number - 1];
  }

 private:
  std::vector<AnsiString> FItems;
};

// The store line a relayed request carries in its fields 4 to 10.
AnsiString RelayedEntry(const TFields& F) {
  return F(5) + "," + F(5) + "," + F(6) + "," + F(7) + ",," + F(8) + F(9) + "," + F(10);
}

// A relayed add carries its bracketed text in field 10; a text that does not end in its "]" (cut,
// or ended early by a byte the comma-text rule ends a field at) never reaches the store.
AnsiString CheckedRelayedEntry(const TFields& F) {
  const AnsiString entry = RelayedEntry(F);
  if (!BracketTextIsWhole(F(10))) throw Exception("受信した予定データが壊れています。"_sj);
  return entry;
}

}  // namespace

void TForm1::TCPClient1Connect(TObject*, TSocket Socket) {
  FRequestsWhileConnecting = 0;
  StatusBar1->Panels()->Items(0)->SetText(TCPClient1->PeerAddress(Socket) + "-" + TCPClient1->LocalPort(Socket) +
                                          "にログインしました。"_sj);
}

void TForm1::TCPClient1Data(TObject*, TSocket) { ReceiveServerBytes(); }

void TForm1::ReceiveServerBytes() {
  FServerStream.Feed(TCPClient1->ReceiveText(), std::chrono::steady_clock::now());
  TakeServerMessages();
}

void TForm1::QuietTimerTimer(TObject*) {
  FQuietTimer->SetEnabled(false);
  // Bytes still waiting (the time went into applying what came before): no quiet yet.
  if (TCPClient1->ReceiveLength() > 0) {
    ReceiveServerBytes();
    return;
  }
  FServerStream.Quiet(std::chrono::steady_clock::now());
  TakeServerMessages();
}

void TForm1::TakeServerMessages() {
  // Each message on its own: a failing one is reported and the next is still applied.
  TServerMessage m;
  while (FServerStream.Next(m)) {
    if (m.Kind == TServerMessage::smApply)
      ApplyReceivedMessage(m.Text);
    else
      StatusBar1->Panels()->Items(0)->SetText(
          (m.Sender.empty() ? AnsiString() : m.Sender + "からの"_sj) +
          (m.Kind == TServerMessage::smTooLong ? "予定データが長すぎるため、反映しませんでした。"_sj
                                               : "予定データが途中で切れていたため、反映しませんでした。"_sj));
  }
  if (!FServerStream.HasPending()) {
    if (FQuietTimer) FQuietTimer->SetEnabled(false);
    return;
  }
  if (!FQuietTimer) {
    FQuietTimer = new TTimer(this);
    FQuietTimer->SetEnabled(false);
    FQuietTimer->OnTimer = [this](TObject* Sender) { QuietTimerTimer(Sender); };
  }
  // Due a quiet after the last byte received: every receive starts it anew.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      FServerStream.QuietLeft(std::chrono::steady_clock::now()));
  FQuietTimer->SetInterval(static_cast<unsigned>(std::max<std::chrono::milliseconds::rep>(1, left.count())));
  FQuietTimer->SetEnabled(true);
}

void TForm1::ApplyReceivedMessage(const AnsiString& Message) {
  try {
    ApplyServerMessage(Message);
  } catch (const std::exception& e) {
    // One box at a time: failures while it is open are counted and told when it closes.
    if (FReceiveBoxOpen) {
      ++FUnshownFailures;
      return;
    }
    FReceiveBoxOpen = true;
    HandleException(e);
    FReceiveBoxOpen = false;
    if (FUnshownFailures > 0) {
      StatusBar1->Panels()->Items(0)->SetText(
          Format("ほかに%d件の受信データを反映できませんでした。"_sj, FUnshownFailures));
      FUnshownFailures = 0;
    }
  }
}

void TForm1::ApplyServerMessage(const AnsiString& Message) {
  const TFields f(Message);
  AnsiString updater;
  if (f(1) == "1") {
    // A request of this client that others wait behind has come back: the next one may go.
    const bool awaited = !FAwaitedRelay.empty() && Message == FAwaitedRelay;
    auto releaseNext = [this, awaited] {
      if (!awaited) return;
      FAwaitedRelay.clear();
      if (FQueuedRequests.empty()) return;
      const AnsiString next = FQueuedRequests.front();
      FQueuedRequests.pop_front();
      if (!FQueuedRequests.empty()) FAwaitedRelay = "1," + next;
      TCPClient1->SendText(next);
    };
    try {
      const AnsiString& kind = f(2);
      if (kind == "1") {
        AddScheduleEntry(CheckedRelayedEntry(f));
      } else if (kind == "2") {
        // The entry the request carries goes, wherever it stands in this client's list.
        if (StrToInt(f(3)) != -1) RemoveStoredEntry(RelayedEntry(f));
      }
    } catch (...) {
      releaseNext();
      throw;
    }
    releaseNext();
  } else {
    updater = f(2);
  }
  SaveScheduleStore();
  StatusBar1->Panels()->Items(0)->SetText("予定データが"_sj + updater + "により更新されました。"_sj);
}

void TForm1::SendRequest(const AnsiString& Request) {
  // While the connection is being made the socket keeps it and sends it once it stands.
  if (TCPClient1->SocketState() == ssConnecting) ++FRequestsWhileConnecting;
  if (!FAwaitedRelay.empty()) {
    FQueuedRequests.push_back(Request);
    return;
  }
  TCPClient1->SendText(Request);
}

void TForm1::SendRequestsInTurn(const AnsiString& First, const AnsiString& Second) {
  if (TCPClient1->SocketState() == ssConnecting) FRequestsWhileConnecting += 2;
  if (!FAwaitedRelay.empty()) {
    FQueuedRequests.push_back(First);
    FQueuedRequests.push_back(Second);
    return;
  }
  FAwaitedRelay = "1," + First;
  FQueuedRequests.push_back(Second);
  TCPClient1->SendText(First);
}

void TForm1::TCPClient1Error(TObject*, int, const AnsiString&) {
  // A failure while the path's boxes or the settings dialog are open adds nothing.
  if (FConnectionEnding) return;
  FConnectionEnding = true;
  // Requests made while the connection was being made never left: say so behind the boxes.
  if (FRequestsWhileConnecting > 0)
    StatusBar1->Panels()->Items(0)->SetText(
        Format("接続できなかったため、予定%d件を送信できませんでした。"_sj, FRequestsWhileConnecting));
  try {
    MessageDlg("接続が確立されませんでした"_sj, mtError, {mbOK}, 0);
    Form5->ShowModal();
    ShowMessage("設定反映のために一度終了します。"_sj);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

void TForm1::TCPClient1Close(TObject*, TSocket) {
  if (FConnectionEnding) return;
  FConnectionEnding = true;
  try {
    MessageDlg("サーバーエラーです。クローズします"_sj, mtError, {mbOK}, 0);
    TCPClient1->Disconnect();
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

}  // namespace korinta
