/*
 * Wraps a QLineEdit as a single-line edit whose text lives in FText. A validator made with the
 * widget is handed FMaxLength's address. Every textChanged outside an FSyncing bracket copies the
 * widget's text into FText and raises Change. SetText removes line breaks, ignores unchanged text,
 * writes the widget under FSyncing, and raises Change itself unless the component is loading.
 */
#include "platform/controls/StdCtrls.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/controls/TextInput.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using forms_detail::Guarded;
using forms_detail::SetBaseColor;
using controls_detail::SjisValidator;
using controls_detail::WithoutLineBreaks;

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
}

QLineEdit* TCustomEdit::Edit() const { return static_cast<QLineEdit*>(FHandle); }

QWidget* TCustomEdit::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  auto* e = new QLineEdit(ParentWidget);
  // The validator is given the address of FMaxLength, so SetMaxLength affects an existing widget.
  e->setValidator(new SjisValidator(e, &FMaxLength));
  return e;
}

void TCustomEdit::WidgetCreated() {
  QLineEdit* e = Edit();
  e->setFrame(FBorderStyle == bsSingle);
  e->setReadOnly(FReadOnly);
  // The text is set before the signal is connected, so the initial text raises no Change.
  e->setText(SjisToQString(FText));
  // textChanged also fires for setText, so SetText relies on the FSyncing check here to raise
  // Change only once.
  QObject::connect(e, &QLineEdit::textChanged, [this](const QString& t) {
    if (FSyncing) return;
    Guarded([&] {
      FText = QStringToSjisLossy(t);
      Change();
    });
  });
}

void TCustomEdit::ApplyColorToWidget() { SetBaseColor(FHandle, Color()); }

AnsiString TCustomEdit::GetText() const { return FText; }

void TCustomEdit::SetText(const AnsiString& Value) {
  // Comparing after WithoutLineBreaks means setting the same text again raises no Change.
  AnsiString text = WithoutLineBreaks(Value);
  if (text == FText) return;
  FText = std::move(text);
  if (QLineEdit* e = Edit()) {
    FSyncing = true;
    e->setText(SjisToQString(FText));
    FSyncing = false;
    // Change is raised only when a widget exists and the component is not loading; before the
    // widget is made, only FText changes.
    if (!ComponentState().Contains(csLoading)) Change();
  }
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (QLineEdit* e = Edit()) e->setReadOnly(Value);
}

// Negative lengths are stored as 0.
void TCustomEdit::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  if (QLineEdit* e = Edit()) e->setFrame(Value == bsSingle);
}

void TCustomEdit::SelectAll() {
  if (QLineEdit* e = Edit()) e->selectAll();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(Message);
}
