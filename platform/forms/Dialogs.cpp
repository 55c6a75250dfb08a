/*
 * Builds message boxes from a type and a button set, then answers them through a test hook or a Qt
 * QMessageBox. MessageDlg fills a TMessageBoxRequest with the type's caption and the chosen
 * buttons in the fixed order Yes, No, OK, Cancel, using OK when none is chosen, and runs it inside
 * a DispatchScope. RunBox first releases mouse capture, then either returns the hook's answer or
 * shows the Qt box and maps the clicked button back to a modal result.
 */
#include "platform/forms/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>

#include "platform/forms/Forms.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"

namespace {
// Function-local static, built on first use; an empty hook means real boxes are shown.
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

// Used before any TApplication exists, or after it is gone, through the program-title fallback.
AnsiString TitleCaption() { return Application ? Application->Title() : forms_detail::ProgramTitle(); }

AnsiString CaptionOf(TMsgDlgType t) {
  switch (t) {
    case mtWarning: return "警告"_sj;
    case mtError: return "ｴﾗｰ"_sj;
    case mtInformation: return "情報"_sj;
    case mtConfirmation: return "確認"_sj;
    default: return TitleCaption();
  }
}

AnsiString ButtonCaption(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return "はい(&Y)"_sj;
    case mbNo: return "いいえ(&N)"_sj;
    case mbOK: return "OK";
    case mbCancel: return "ｷｬﾝｾﾙ"_sj;
  }
  return "";
}

TModalResult ResultOf(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
  }
  return mrCancel;
}

// The box's text for Qt: each line break (CR LF, LF CR, a lone LF or a lone CR) is one.
QString BoxText(const AnsiString& Text) {
  // E.g. "a\r\nb\n\rc\r\r" becomes "a\nb\nc\n\n": a break pair of unlike characters collapses to
  // one, while two alike characters count as two breaks.
  const QString text = SjisToQString(Text);
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') {
      out += c;
      continue;
    }
    out += u'\n';
    if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c) ++i;
  }
  return out;
}

TModalResult RunBox(const TMessageBoxRequest& box) {
  // As with a modal form: the box takes the mouse away from the control that had the press.
  ReleaseCapture();
  if (Hook()) return Hook()(box);
  QWidget* parent = forms_detail::ActiveFormWindow();
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (box.Type) {
    case mtWarning: icon = QMessageBox::Warning; break;
    case mtError: icon = QMessageBox::Critical; break;
    case mtInformation: icon = QMessageBox::Information; break;
    case mtConfirmation: icon = QMessageBox::Question; break;
    default: break;
  }
  QMessageBox mb(icon, SjisToQString(box.Caption), BoxText(box.Text), QMessageBox::NoButton, parent);
  // Plain text keeps markup-like characters in the message from being interpreted.
  mb.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, TModalResult>> buttons;
  for (size_t i = 0; i < box.Buttons.size(); ++i) {
    TMsgDlgBtn b = box.Buttons[i];
    // Cancel and No take the reject role and the others accept; the first button is made the
    // default.
    QMessageBox::ButtonRole role = b == mbCancel || b == mbNo ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    QPushButton* pb = mb.addButton(SjisToQString(box.ButtonCaptions[i]), role);
    buttons.emplace_back(pb, ResultOf(b));
    if (i == 0) mb.setDefaultButton(pb);
  }
  // Without Cancel, closing the box unclicked yields the last button's result; with Cancel, Escape
  // presses it and closing yields mrCancel.
  TModalResult escape = buttons.empty() ? mrOk : buttons.back().second;
  for (auto& [pb, r] : buttons)
    if (r == mrCancel) {
      mb.setEscapeButton(pb);
      escape = mrCancel;
    }
  mb.exec();
  // No button matches when the box was closed without a click, so the escape result is returned.
  for (auto& [pb, r] : buttons)
    if (mb.clickedButton() == pb) return r;
  return escape;
}
}  // namespace

// std::exchange installs the new hook and hands back the old one, so a test can restore it
// afterwards.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook NewHook) { return std::exchange(Hook(), std::move(NewHook)); }

int MessageDlg(const AnsiString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  TMessageBoxRequest box;
  box.Type = DlgType;
  box.Caption = CaptionOf(DlgType);
  box.Text = Text;
  // The set's own order is ignored; buttons always appear Yes, No, OK, Cancel, and there is at
  // most one of each.
  for (TMsgDlgBtn b : {mbYes, mbNo, mbOK, mbCancel})
    if (Buttons.Contains(b)) {
      box.Buttons.push_back(b);
      box.ButtonCaptions.push_back(ButtonCaption(b));
    }
  // An empty set still gets an OK button, so a box can always be answered.
  if (box.Buttons.empty()) {
    box.Buttons.push_back(mbOK);
    box.ButtonCaptions.push_back(ButtonCaption(mbOK));
  }
  forms_detail::DispatchScope scope;
  return RunBox(box);
}

// mtCustom makes the caption the application's title.
void ShowMessage(const AnsiString& Text) { MessageDlg(Text, mtCustom, {mbOK}, 0); }
