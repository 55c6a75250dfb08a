// The main window's side of the schedule protocol: the connection's four events, the received
// bytes cut into whole messages and applied to the store, and the order of the requests sent.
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

// The quiet after which a held tail counts as ended.
constexpr unsigned kFramerQuietMs = 100;

}  // namespace

void TForm1::TCPClient1Connect(TObject*, TSocket Socket) {
  StatusBar1->Panels()->Items(0)->SetText(TCPClient1->PeerAddress(Socket) + "-" + TCPClient1->LocalPort(Socket) +
                                          "にログインしました。"_sj);
}

void TForm1::TCPClient1Data(TObject*, TSocket) {
  const AnsiString bytes = TCPClient1->ReceiveText();
  FFramer.Feed(bytes);
  if (!FFramerTimer) {
    FFramerTimer = new TTimer(this);
    FFramerTimer->SetEnabled(false);
    FFramerTimer->SetInterval(kFramerQuietMs);
    FFramerTimer->OnTimer = [this](TObject* Sender) { FramerTimerTimer(Sender); };
  }
  // Every receive starts the quiet anew.
  FFramerTimer->SetEnabled(false);
  if (FFramer.HasPending()) FFramerTimer->SetEnabled(true);
  TakeFramedMessages();
}

void TForm1::FramerTimerTimer(TObject*) {
  FFramerTimer->SetEnabled(false);
  FFramer.Flush();
  TakeFramedMessages();
}

void TForm1::TakeFramedMessages() {
  AnsiString message;
  // Each message on its own: a failing one is reported and the next is still applied.
  while (FFramer.Next(message)) RunGuarded([this, &message] { ApplyServerMessage(message); });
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
        AddScheduleEntry(RelayedEntry(f));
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
  if (!FAwaitedRelay.empty()) {
    FQueuedRequests.push_back(Request);
    return;
  }
  TCPClient1->SendText(Request);
}

void TForm1::SendRequestsInTurn(const AnsiString& First, const AnsiString& Second) {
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
