#pragma once
// Message boxes. The three kinds the programs use:
//   ShowMessage(Text)                                 caption Application->Title, "OK"
//   MessageDlg(Text, mtError, {mbOK}, 0)              caption "ｴﾗｰ", "OK" (the default error box)
//   MessageDlg(Text, mtConfirmation, {mbOK, mbCancel}, 0)   caption "確認", "OK", "ｷｬﾝｾﾙ"
// A box runs a nested event loop: timers and socket notifications go on meanwhile. Message
// boxes are not forms: closing one changes no form's activation.
//
// Tests answer boxes through SetMessageBoxHook: the hook receives each box and returns the
// modal result of the button pressed (mrOk, mrCancel …); no real box is shown then.
#include <functional>
#include <vector>

#include "platform/forms/Sets.h"
#include "platform/rtl/AnsiString.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// Modal results (also those of forms).
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// The plain box: caption Application->Title, one "OK" button.
void ShowMessage(const AnsiString& Text);
// A box of the type's caption ("ｴﾗｰ", "確認", "警告", "情報"; mtCustom: the application's
// title) with the given buttons ("はい", "いいえ", "OK", "ｷｬﾝｾﾙ"); returns the modal result of
// the button pressed. Closing the box without a button gives mrCancel when it has "ｷｬﾝｾﾙ", else
// the result of its only or last button.
int MessageDlg(const AnsiString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// One box as the hook sees it.
struct TMessageBoxRequest {
  TMsgDlgType Type = mtCustom;
  AnsiString Caption;
  AnsiString Text;
  std::vector<TMsgDlgBtn> Buttons;  // in the order shown
  std::vector<AnsiString> ButtonCaptions;
};
using TMessageBoxHook = std::function<TModalResult(const TMessageBoxRequest& Box)>;
// Replaces the hook (an empty one brings the real boxes back); returns the previous one.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);
