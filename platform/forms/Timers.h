#pragma once
// The timer component: OnTimer every Interval milliseconds while Enabled, from the event loop
// (also inside modal forms and message boxes), inside the application's error guard. A timer
// does not tick again while its own OnTimer runs, also when that handler opens a modal form or
// a message box.
#include <memory>

#include "platform/forms/Components.h"

class QTimer;

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  // Enabling (again) starts a fresh interval.
  void SetEnabled(bool Value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned Value);
  TNotifyEvent OnTimer;

  // Fires OnTimer.
  virtual void Timer();

 private:
  void UpdateTimer();
  bool FEnabled = true;
  unsigned FInterval = 1000;
  std::unique_ptr<QTimer> FTimer;
};
