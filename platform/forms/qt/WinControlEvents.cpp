// The translation of Qt's events on a windowed control's widgets into the control's window
// messages.
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"

using namespace forms_detail;

namespace {
// The frame of a Width x Height window: sunken 3-D for FrameWidth 2, a line for 1.
void PaintFrame(QPainter& Painter, int Width, int Height, int FrameWidth) {
  // Two rings of lines. For a 100 x 50 window, the outer shadow runs along y 0 from x 0 to 98, and
  // the outer highlight runs down x 99 from y 0 to 49. The inner ring is one pixel further in.
  if (FrameWidth >= 2) {
    Painter.setPen(ColorToQColor(clBtnShadow));
    Painter.drawLine(0, 0, Width - 2, 0);
    Painter.drawLine(0, 0, 0, Height - 2);
    Painter.setPen(ColorToQColor(clBtnHighlight));
    Painter.drawLine(Width - 1, 0, Width - 1, Height - 1);
    Painter.drawLine(0, Height - 1, Width - 1, Height - 1);
    Painter.setPen(ColorToQColor(cl3DDkShadow));
    Painter.drawLine(1, 1, Width - 3, 1);
    Painter.drawLine(1, 1, 1, Height - 3);
    Painter.setPen(ColorToQColor(cl3DLight));
    Painter.drawLine(Width - 2, 1, Width - 2, Height - 2);
    Painter.drawLine(1, Height - 2, Width - 2, Height - 2);
  } else {
    // Any width below 2 draws a single rectangle whose one-pixel pen covers x 0 to Width-1.
    Painter.setPen(ColorToQColor(clWindowFrame));
    Painter.drawRect(0, 0, Width - 1, Height - 1);
  }
}
}  // namespace

bool TWinControl::HandleQtEvent(QObject* Watched, QEvent* Event) {
  // Returns true when the event is used up; false lets Qt handle it further.
  switch (Event->type()) {
    case QEvent::Paint: {
      // Only the control's own TControlWidget is painted here; Qt's widgets paint themselves.
      if (Watched != FHandle || !dynamic_cast<TControlWidget*>(FHandle)) return false;
      DispatchScope scope;
      QPainter painter(FHandle);
      // FPainter and FInPaint mark the paint for WMEraseBkgnd, Repaint and Update.
      FPainter = &painter;
      FInPaint = true;
      try {
        int fw = FrameWidthNow();
        TRect r = ClientRect();
        if (fw > 0) {
          PaintFrame(painter, FHandle->width(), FHandle->height(), fw);
          // The frame is drawn in widget coordinates. The origin is then moved inside the frame
          // and clipped to the client area, so erasing and painting work in client coordinates.
          painter.translate(fw, fw);
        }
        painter.setClipRect(0, 0, r.Width(), r.Height(), Qt::IntersectClip);
        Perform(WM_ERASEBKGND, 0, 0);
        Perform(WM_PAINT, 0, 0);
      } catch (const std::exception& e) {
        ReportLater(e);
      }
      // A paint handler may have freed the control.
      if (TComponent::Exists(this)) {
        FPainter = nullptr;
        FInPaint = false;
      }
      return true;
    }
    case QEvent::Resize: {
      // Sizes raised during creation are ignored. A size equal to the fields came from SetBounds,
      // and a child's size follows the fields, so only a top-level window that the user resized is
      // copied back.
      if (Watched != FHandle || FCreatingHandle) return false;
      QSize s = FHandle->size();
      if (s.width() == FWidth && s.height() == FHeight) return false;
      if (!FHandle->isWindow()) return false;
      DispatchScope scope;
      UpdateBoundsFields(FLeft, FTop, s.width(), s.height());
      RunGuarded([&] {
        TRect r = ClientRect();
        Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
      });
      return false;
    }
    case QEvent::Move: {
      // Copies the position of a top-level window that moved, outside of creation.
      if (Watched == FHandle && FHandle->isWindow() && !FCreatingHandle) {
        QPoint p = FHandle->pos();
        FLeft = p.x();
        FTop = p.y();
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(Event);
      auto* w = static_cast<QWidget*>(Watched);
      // A disabled control swallows mouse events.
      if (!FHandle || !FHandle->isEnabled() || !FEnabled) return true;
      DispatchScope scope;
      if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
        // A press on any other widget commits the pending composition first. The handlers this
        // runs may free the control.
        CommitComposition(Watched);
        if (!TComponent::Exists(this)) return true;
      }
      QPoint local = w == FHandle ? me->position().toPoint() : w->mapTo(FHandle, me->position().toPoint());
      // Moves the point into client coordinates: with a 2-pixel frame, a click at 10,10 in the
      // widget gives 8,8.
      local -= QPoint(FrameWidthNow(), FrameWidthNow());
      QPoint global = me->globalPosition().toPoint();
      SetCurrentInput(me->modifiers(), me->buttons());
      SetCurrentMousePos({global.x(), global.y()});
      UINT msg = WM_MOUSEMOVE;
      // The up and double-click messages follow each down message by 1 and 2, so a right-button
      // release gives WM_RBUTTONDOWN + 1.
      int base = me->button() == Qt::RightButton ? WM_RBUTTONDOWN : me->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
      switch (Event->type()) {
        case QEvent::MouseButtonPress: msg = static_cast<UINT>(base); break;
        case QEvent::MouseButtonRelease: msg = static_cast<UINT>(base + 1); break;
        case QEvent::MouseButtonDblClick: msg = static_cast<UINT>(base + 2); break;
        default: break;
      }
      bool used = false;
      // A drag in progress takes the event first.
      RunGuarded([&] { used = DragMouseEvent(msg, {global.x(), global.y()}); });
      if (used || !TComponent::Exists(this)) return true;
      // Presses in the frame, and the moves and releases that belong to them, never become client
      // messages.
      if (OnFrame(Event->type(), me->button(), me->buttons(), local)) {
        Event->accept();
        return true;
      }
      WPARAM keys = 0;
      if (me->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
      if (me->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
      if (me->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
      if (me->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
      if (me->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
      bool gone;
      // gone means the control was freed during the handler. When default handling is allowed and
      // the widget is one of Qt's, the event goes on to the widget's own handling.
      bool native = RunAskingDefault([&] { Perform(msg, keys, MAKELPARAM(local.x(), local.y())); }, gone);
      if (gone) return true;
      if (native && !dynamic_cast<TControlWidget*>(w)) SendNative(Watched, Event);
      Event->accept();
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return QtKey(Watched, static_cast<QKeyEvent*>(Event));
    case QEvent::InputMethod: return NoteComposition(Watched, static_cast<QInputMethodEvent*>(Event));
    case QEvent::FocusIn: {
      auto reason = static_cast<QFocusEvent*>(Event)->reason();
      // Focus that comes with window activation or the closing of a popup does not change the
      // form's focused control.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      TCustomForm* form = GetParentForm(this);
      if (form && form != this && form->FFocusedControl != this && CanFocus()) {
        DispatchScope scope;
        RunGuarded([&] { form->SetFocusedControl(this); });
      }
      return false;
    }
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(Event);
      auto* w = static_cast<QWidget*>(Watched);
      QPoint local = (w == FHandle ? he->pos() : w->mapTo(FHandle, he->pos())) - QPoint(FrameWidthNow(), FrameWidthNow());
      // A windowless control under the pointer shows its own hint, tied to its rectangle.
      // Otherwise false lets Qt show the tooltip that UpdateHint set on the widget.
      if (TControl* g = ControlAtPos({local.x(), local.y()}, true)) {
        if (g->HintShowing() && !g->Hint().empty()) {
          QRect rect(g->Left() + FrameWidthNow(), g->Top() + FrameWidthNow(), g->Width(), g->Height());
          QToolTip::showText(he->globalPos(), ToolTipText(g->Hint()), FHandle, rect);
        } else {
          QToolTip::hideText();
        }
        return true;
      }
      return false;
    }
    // Used up when there is a popup menu or the widget is the control's own, so Qt shows no
    // context menu of its own there.
    case QEvent::ContextMenu: return FPopupMenu != nullptr || dynamic_cast<TControlWidget*>(Watched) != nullptr;
    case QEvent::Close: {
      if (auto* form = dynamic_cast<TCustomForm*>(this); form && Watched == FHandle) {
        // The close is ignored so that Qt does not close the window; QtClose lets the form decide.
        Event->ignore();
        DispatchScope scope;
        RunGuarded([&] { form->QtClose(); });
        return true;
      }
      return false;
    }
    default: return false;
  }
}

bool TWinControl::OnFrame(int Type, int Button, int Buttons, const QPoint& Local) {
  // FFramePresses holds the buttons pressed in the frame. Buttons no longer held are dropped from
  // it, except the one this event reports.
  FFramePresses &= Buttons | Button;
  const bool inside = ClientRect().Contains(Point(Local.x(), Local.y()));
  switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (inside) return false;
      FFramePresses |= Button;
      return true;
    case QEvent::MouseButtonRelease:
      // A release is used up only for a button pressed in the frame. A left press there sets the
      // bit, and its release clears it and is swallowed.
      if (!(FFramePresses & Button)) return false;
      FFramePresses &= ~Button;
      return true;
    default: {
      // Outside the client area only a press that began inside it, or a capture, follows.
      if (inside) return false;
      TControl* cap = GetCaptureControl();
      bool captured = cap && (cap == this || cap->Parent() == this);
      // Moves outside the client area are used up unless this control or a child has the capture,
      // or a held button was pressed inside the client area.
      return !captured && !(Buttons & ~FFramePresses);
    }
  }
}

bool TWinControl::QtKey(QObject* Watched, QKeyEvent* Event) {
  // Accepted at once, so a key event never goes up to a parent widget.
  Event->accept();
  if (!FHandle || !FHandle->isEnabled() || !FEnabled) return true;
  DispatchScope scope;
  bool press = Event->type() == QEvent::KeyPress;
  Qt::KeyboardModifiers mods = Event->modifiers();
  SetCurrentInput(mods, QGuiApplication::mouseButtons());
  int qk = Event->key();
  // Backtab carries Shift, so it maps to Shift+Tab.
  if (qk == Qt::Key_Backtab) mods |= Qt::ShiftModifier;
  WORD vk = VirtualKeyOf(qk, mods);
  bool custom = dynamic_cast<TControlWidget*>(Watched) != nullptr;
  bool alt = (mods & Qt::AltModifier) != 0;

  bool gone;
  if (!press) {
    bool native = RunAskingDefault([&] { Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, 0); }, gone);
    if (gone) return true;
    if (native && !custom) SendNative(Watched, Event);
    return true;
  }

  // Dialog keys: Tab and the arrows move the focus unless the control wants them.
  if (vk == VK_TAB || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) {
    LRESULT code = 0;
    RunGuarded([&] { code = Perform(WM_GETDLGCODE, 0, 0); });
    if (!TComponent::Exists(this)) return true;
    LRESULT mask = vk == VK_TAB ? DLGC_WANTTAB : DLGC_WANTARROWS;
    // Alt combinations, Ctrl+Tab and controls whose dialog code asks for the key go on as ordinary
    // keys. Tab moves forward unless Shift is held; Right and Down move forward, Left and Up back.
    if (!(code & (mask | DLGC_WANTALLKEYS)) && !alt && !(vk == VK_TAB && (mods & Qt::ControlModifier))) {
      if (TCustomForm* form = GetParentForm(this)) {
        bool forward = vk == VK_TAB ? !(mods & Qt::ShiftModifier) : (vk == VK_RIGHT || vk == VK_DOWN);
        RunGuarded([&] { form->SelectNext(this, forward, vk == VK_TAB); });
      }
      return true;
    }
  }

  // Repeat count 1, with bit 30 set when the key repeats automatically.
  LPARAM keyData = Event->isAutoRepeat() ? (1 | (1 << 30)) : 1;
  bool passKey = RunAskingDefault([&] { Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData); }, gone);
  if (gone) return true;

  // The characters, as Shift-JIS bytes.
  QString text = Event->text();
  AnsiString bytes;
  bool refused = false;
  // Keys whose event carries no text still give their control character.
  if (text.isEmpty()) {
    switch (qk) {
      case Qt::Key_Escape: bytes = "\x1b"; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: bytes = "\r"; break;
      case Qt::Key_Backspace: bytes = "\b"; break;
      case Qt::Key_Tab: bytes = "\t"; break;
      default: break;
    }
  } else {
    try {
      bytes = QStringToSjis(text);
    } catch (const Exception&) {
      refused = true;  // CP932 cannot hold it: the character is dropped
    }
  }
  // An Alt combination sends no characters.
  if (alt) bytes.clear();
  AnsiString out;
  bool changed = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A lead byte counts only when a trail byte follows. Each byte goes as its own WM_CHAR, and a
    // pair is kept only if both pass with a nonzero value; a handler may also change the byte.
    bool lead = IsSjisLeadByte(static_cast<Byte>(bytes[i])) && i + 1 < bytes.size();
    size_t n = lead ? 2 : 1;
    AnsiString got;
    bool keep = true;
    for (size_t k = 0; k < n; ++k) {
      Byte b = static_cast<Byte>(bytes[i + k]);
      TMessage m;
      m.Msg = WM_CHAR;
      m.WParam = b;
      bool passed = RunAskingDefault([&] { WndProc(m); }, gone);
      if (gone) return true;
      if (!passed || m.WParam == 0) keep = false;
      else got += static_cast<char>(m.WParam);
      if (m.WParam != b) changed = true;
    }
    if (keep) out += got;
    i += n - 1;
  }
  if (custom) return true;
  // When every byte passed unchanged and default handling is allowed, the original event goes to
  // the widget as it is.
  if (!refused && passKey && !changed && out == bytes) {
    SendNative(Watched, Event);
    return true;
  }
  if (!out.empty() || passKey) {
    // A single byte below 0x20, such as "\r", goes as that character with the original key. If a
    // handler turned 'a' into 'A', a new event carries the text "A".
    bool controlChar = out.size() == 1 && static_cast<Byte>(out[0]) < 0x20;
    QString newText = controlChar ? QString(QChar(out[0])) : SjisToQString(out);
    int key = passKey ? qk : (controlChar ? qk : Qt::Key_unknown);
    if (!passKey && !controlChar && out.empty()) return true;
    QKeyEvent again(QEvent::KeyPress, key, Event->modifiers(), newText, Event->isAutoRepeat());
    SendNative(Watched, &again);
  }
  return true;
}
