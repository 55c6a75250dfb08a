/*
 * Wraps a QTimer whose timeout signal runs Timer(), and so OnTimer, inside forms_detail::Guarded.
 * Each setter and the constructor go through UpdateTimer, which stops the QTimer and restarts it
 * only when enabled, with a nonzero interval, outside design state.
 */
#include "platform/forms/Timers.h"

#include <QTimer>

#include "platform/forms/qt/QtBridge.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { forms_detail::Guarded([this] { Timer(); }); });
  UpdateTimer();
}

TTimer::~TTimer() {
  FTimer->stop();
  FTimer->disconnect();
  // While Dispatching() is true, ownership is released and Qt deletes the QTimer later; otherwise
  // the unique_ptr deletes it here.
  if (forms_detail::Dispatching())
    FTimer.release()->deleteLater();
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  FInterval = Value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  FTimer->stop();
  if (FEnabled && FInterval > 0 && !ComponentState().Contains(csDesigning)) FTimer->start(static_cast<int>(FInterval));
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}
