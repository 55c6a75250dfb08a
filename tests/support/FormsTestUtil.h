#pragma once
// Helpers for tests of forms and controls: answering message boxes, synthetic mouse and key
// input (sent as Qt events to the widgets, as the window system would), waiting for the event
// loop, and the folder for pictures a person should look at.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"

namespace korinta::test {

// Records every message box shown while it lives and answers it: with the next queued answer,
// else with OK (or the first button). OnBox runs inside the box, as if it were open.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    FPrevious = SetMessageBoxHook([this](const TMessageBoxRequest& Box) {
      Boxes.push_back(Box);
      if (OnBox) OnBox(Box);
      if (!Answers.empty()) {
        TModalResult r = Answers.front();
        Answers.pop_front();
        return r;
      }
      return Box.Buttons.empty() || Box.Buttons[0] == mbOK ? mrOk : mrCancel;
    });
  }
  ~MessageBoxRecorder() { SetMessageBoxHook(std::move(FPrevious)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Texts and captions as UTF-8, for readable assertions.
  std::string Text(size_t i) const { return SjisToUtf8(Boxes.at(i).Text); }
  std::string Caption(size_t i) const { return SjisToUtf8(Boxes.at(i).Caption); }

  std::vector<TMessageBoxRequest> Boxes;
  std::deque<TModalResult> Answers;
  std::function<void(const TMessageBoxRequest&)> OnBox;

 private:
  TMessageBoxHook FPrevious;
};

// Runs the event loop until Condition holds or the timeout ends; returns Condition().
inline bool SpinUntil(const std::function<bool()>& Condition, int TimeoutMs = 10000) {
  QDeadlineTimer deadline(TimeoutMs);
  while (!Condition()) {
    if (deadline.hasExpired()) return Condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

inline void ProcessEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The widget that receives mouse input at a client point of Control, and the point in its
// coordinates and on the screen.
struct MouseTarget {
  QWidget* Widget = nullptr;
  QPoint Local;
  QPoint Global;
};

inline MouseTarget TargetAt(TControl* Control, int X, int Y) {
  TPoint g = Control->ClientToScreen(Point(X, Y));
  QPoint global(g.X, g.Y);
  auto* win = dynamic_cast<TWinControl*>(Control);
  QWidget* top = win ? win->Handle() : Control->Parent()->Handle();
  QWidget* w = top;
  if (QWidget* child = top->childAt(top->mapFromGlobal(global))) w = child;
  return {w, w->mapFromGlobal(global), global};
}

inline void SendMouse(QEvent::Type Type, TControl* Control, int X, int Y, Qt::MouseButton Button,
                      Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  MouseTarget t = TargetAt(Control, X, Y);
  QMouseEvent e(Type, QPointF(t.Local), QPointF(t.Global), Button, Buttons, Modifiers);
  QCoreApplication::sendEvent(t.Widget, &e);
}

inline void MouseDown(TControl* C, int X, int Y, Qt::MouseButton B = Qt::LeftButton,
                      Qt::KeyboardModifiers M = Qt::NoModifier) {
  SendMouse(QEvent::MouseButtonPress, C, X, Y, B, B, M);
}
inline void MouseUp(TControl* C, int X, int Y, Qt::MouseButton B = Qt::LeftButton,
                    Qt::KeyboardModifiers M = Qt::NoModifier) {
  SendMouse(QEvent::MouseButtonRelease, C, X, Y, B, Qt::NoButton, M);
}
inline void MouseMove(TControl* C, int X, int Y, Qt::MouseButtons Held = Qt::NoButton) {
  SendMouse(QEvent::MouseMove, C, X, Y, Qt::NoButton, Held);
}
// Press and release at one point.
inline void Click(TControl* C, int X, int Y, Qt::MouseButton B = Qt::LeftButton) {
  MouseDown(C, X, Y, B);
  MouseUp(C, X, Y, B);
}
// What the window system delivers for a double click: press, release, double click, release.
inline void DblClick(TControl* C, int X, int Y, Qt::MouseButton B = Qt::LeftButton) {
  MouseDown(C, X, Y, B);
  MouseUp(C, X, Y, B);
  SendMouse(QEvent::MouseButtonDblClick, C, X, Y, B, B);
  MouseUp(C, X, Y, B);
}

// The tool-tip Qt shows when the mouse rests at a client point of Control (the help event goes
// to the widget under the point); empty when none shows.
inline QString ToolTipAt(TControl* Control, int X, int Y) {
  MouseTarget t = TargetAt(Control, X, Y);
  QHelpEvent e(QEvent::ToolTip, t.Local, t.Global);
  QCoreApplication::sendEvent(t.Widget, &e);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Keys go to the control's widget. Text is what the key types ("a", "\x1b" for Esc …).
inline void KeyPress(TWinControl* C, int QtKey, const QString& Text = QString(),
                     Qt::KeyboardModifiers M = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, QtKey, M, Text);
  QCoreApplication::sendEvent(C->Handle(), &e);
}
inline void KeyRelease(TWinControl* C, int QtKey, const QString& Text = QString(),
                       Qt::KeyboardModifiers M = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyRelease, QtKey, M, Text);
  QCoreApplication::sendEvent(C->Handle(), &e);
}
inline void PressKey(TWinControl* C, int QtKey, const QString& Text = QString(),
                     Qt::KeyboardModifiers M = Qt::NoModifier) {
  KeyPress(C, QtKey, Text, M);
  KeyRelease(C, QtKey, Text, M);
}
// Types each character of Text (UTF-8) as a key with that text.
inline void TypeText(TWinControl* C, const std::string& Utf8) {
  QString text = QString::fromUtf8(Utf8.c_str());
  for (QChar ch : text) {
    int key = ch.isLetter() && ch.unicode() < 128 ? Qt::Key_A + (ch.toUpper().unicode() - 'A')
              : ch.isDigit() && ch.unicode() < 128 ? Qt::Key_0 + (ch.unicode() - '0')
              : ch == ' '                         ? Qt::Key_Space
                                                  : Qt::Key_unknown;
    PressKey(C, key, QString(ch));
  }
}

// What an input method sends while the user composes Utf8 (typed, not yet converted or
// committed): the control shows it, its text does not hold it yet.
inline void Compose(TWinControl* C, const std::string& Utf8) {
  QInputMethodEvent e(QString::fromUtf8(Utf8.c_str()), {});
  QCoreApplication::sendEvent(C->Handle(), &e);
}

// Runs Open; the first Qt dialog of class D that it opens modally is handed to Inspect, which
// reads it and closes it.
template <class D>
void InspectModal(const std::function<void()>& Open, const std::function<void(D*)>& Inspect) {
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!d) return;
    watch.stop();
    Inspect(d);
  });
  watch.start();
  Open();
}

// KORINTA_BINARY_DIR/artifacts/<name>, the folder made when needed.
inline QString ArtifactPath(const char* Name) {
  QString dir = QString::fromUtf8(KORINTA_BINARY_DIR) + "/artifacts";
  QDir().mkpath(dir);
  return dir + "/" + QString::fromUtf8(Name);
}

}  // namespace korinta::test
