/*
 * Wraps a QCheckBox as the check box control; FChecked holds the state whether or not the widget
 * exists. A user click and SetChecked both update FChecked and call Click only when the state
 * actually changes. SetChecked copies the state into the widget with its signals blocked.
 */
#include "platform/controls/StdCtrls.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using forms_detail::Guarded;

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
  FTabStop = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
}

QCheckBox* TCheckBox::Box() const { return static_cast<QCheckBox*>(FHandle); }

QWidget* TCheckBox::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new QCheckBox(ParentWidget);
}

void TCheckBox::WidgetCreated() {
  QCheckBox* b = Box();
  b->setText(SjisToQString(FText));
  b->setChecked(FChecked);
  QObject::connect(b, &QCheckBox::clicked, [this](bool checked) {
    Guarded([&] {
      // A click that leaves the state as FChecked already has it raises no Click.
      if (checked == FChecked) return;
      FChecked = checked;
      Click();
    });
  });
}

void TCheckBox::CMTextChanged(TMessage& Message) {
  if (QCheckBox* b = Box()) b->setText(SjisToQString(FText));
}

void TCheckBox::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  if (QCheckBox* b = Box()) {
    QSignalBlocker block(b);
    b->setChecked(Value);
  }
  // While the form is still loading, the state is set without a Click.
  if (!ComponentState().Contains(csLoading)) Click();
}
