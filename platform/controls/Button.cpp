/*
 * Wraps a QPushButton as the button control. The constructor sets its default size and style, and
 * CreateWidget makes the widget. WidgetCreated copies the Shift-JIS caption and routes each click
 * to Click through Guarded, and CMTextChanged keeps the caption in step once the widget exists.
 */
#include "platform/controls/StdCtrls.h"

#include <QPushButton>

#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using forms_detail::Guarded;

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  FTabStop = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
}

QWidget* TButton::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  auto* b = new QPushButton(ParentWidget);
  // Keeps Qt from making the button the default one when it takes focus.
  b->setAutoDefault(false);
  return b;
}

void TButton::WidgetCreated() {
  auto* b = static_cast<QPushButton*>(FHandle);
  b->setText(SjisToQString(FText));
  QObject::connect(b, &QPushButton::clicked, [this] { Guarded([this] { Click(); }); });
}

void TButton::CMTextChanged(TMessage&) {
  if (FHandle) static_cast<QPushButton*>(FHandle)->setText(SjisToQString(FText));
}
