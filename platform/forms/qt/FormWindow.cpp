// A form's top-level window: its creation, flags, title and icon, position, showing and hiding,
// its modal loop, and the system commands it carries out.
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <utility>

#include <xcb/xcb.h>

#include "platform/forms/Forms.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"

using namespace forms_detail;

namespace {
// Brings a window to the front where the platform can.
void Raise(QWidget* w) {
  // The platform name is read once; under the offscreen platform raise is skipped.
  static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
  if (w && canRaise) w->raise();
}

// Whether the left button is down now. Qt's own state lags behind a release that has already
// reached the X server, so there the server is asked; elsewhere the event being handled tells.
bool LeftButtonDown(QWidget* Window) {
  static const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  // On X the server is asked for the pointer state over this window. Without a connection or a
  // window, the buttons of the event being handled are used instead.
  auto* x11 = onX ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !Window) return CurrentButtons() & Qt::LeftButton;
  // xcb allocates the reply with malloc, so it is released with free. A failed query counts as the
  // button being up.
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, static_cast<xcb_window_t>(Window->winId())), nullptr), &std::free);
  return reply && (reply->mask & XCB_BUTTON_MASK_1);
}
}  // namespace

void forms_detail::RaiseWindow(HWND Wnd) { Raise(Wnd); }

void TCustomForm::UpdateWindowIcon() {
  if (FHandle) FHandle->setWindowIcon(FIcon->ToQIcon());
}

void TCustomForm::ExitModalLoop() {
  // Ends the nested loop in ShowModal, which then checks FModalResult again.
  if (FModalLoop) FModalLoop->exit();
}

void TCustomForm::FocusControlWidget(TWinControl* Control) {
  // Focus is set only when the widget lacks it, so no redundant focus events are raised.
  if (QWidget* w = Control->FocusWidget(); w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
}

// Showing needs both the control's flag and Qt's own visibility.
bool TCustomForm::Showing() const { return FVisible && FHandle && FHandle->isVisible(); }

QWidget* TCustomForm::CreateWidget(QWidget*, const TCreateParams& Params) {
  // The widget is top-level whatever parent is passed. Deletion on close is turned off so that Qt
  // never deletes the widget under the control; DestroyHandle disposes of it.
  auto* w = new TControlWidget(this, nullptr);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

void TCustomForm::WidgetCreated() {
  FHandle->setWindowTitle(SjisToQString(FText));
  if (!FIcon->Empty()) FHandle->setWindowIcon(FIcon->ToQIcon());
  ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
  if (!FHandle) return;
  Qt::WindowFlags f = Qt::Window;
  // With CustomizeWindowHint, only the buttons added below appear. bsNone is frameless, the tool
  // and dialog styles replace the plain window flag, and the other styles keep it with a title.
  switch (FBorderStyle) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    case bsDialog: f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    default: f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
  }
  if (FBorderStyle != bsNone) {
    if (FBorderIcons.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Minimize and maximize buttons are added only for bsSingle and bsSizeable, and only together
    // with biSystemMenu. A bsDialog form with every icon therefore gets just the close button.
    if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
      if (FBorderIcons.Contains(biSystemMenu) && FBorderIcons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
      if (FBorderIcons.Contains(biSystemMenu) && FBorderIcons.Contains(biMaximize)) f |= Qt::WindowMaximizeButtonHint;
    }
  }
  unsigned bits = static_cast<unsigned>(f.toInt());
  // setWindowFlags hides the widget, so it is skipped when the flags have not changed since the
  // last call. After a change, the geometry is applied again and a window that was visible is
  // shown again.
  if (bits == FAppliedFlags) return;
  FAppliedFlags = bits;
  bool wasVisible = FHandle->isVisible();
  FHandle->setWindowFlags(f);
  UpdateWidgetGeometry();
  if (wasVisible) FHandle->show();
}

void TCustomForm::ApplyPosition() {
  if (FPosition != poScreenCenter && FPosition != poDesktopCenter && FPosition != poMainFormCenter &&
      FPosition != poOwnerFormCenter)
    return;
  // Without a primary screen, the form is centred on 1024 x 768.
  QRect area(0, 0, 1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  TCustomForm* center = nullptr;
  if (FPosition == poMainFormCenter && Application) center = Application->MainForm();
  if (FPosition == poOwnerFormCenter) center = dynamic_cast<TCustomForm*>(Owner());
  // A centring form that is this form or not showing is ignored, and the screen is used instead.
  if (center == this || (center && !center->Showing())) center = nullptr;
  if (center)
    area = QRect(center->Left(), center->Top(), center->Width(), center->Height());
  // For an area at 0,0 of 1920 x 1040 and a 400 x 300 form: left (1920-400)/2 = 760, top
  // (1040-300)/2 = 370.
  SetBounds(area.x() + (area.width() - FWidth) / 2, area.y() + (area.height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::SetVisible(bool Value) {
  // While the form is loading, the request is only recorded in FShowAfterCreate.
  if (ComponentState().Contains(csLoading)) {
    FShowAfterCreate = Value;
    return;
  }
  if (Value) {
    if (!FCreated) AfterConstruction();
    // AfterConstruction may free the form.
    if (!TComponent::Exists(this)) return;
    // A form that already shows is only raised and made active again.
    if (FVisible && FHandle && FHandle->isVisible()) {
      Raise(FHandle);
      if (Screen) Screen->SetActiveForm(this, false);
      return;
    }
    FVisible = true;
    HandleNeeded();
    ApplyWindowFlags();
    bool first = !FShownOnce;
    // The position is applied on the first show only, so a form moved since then keeps its place.
    if (first) ApplyPosition();
    FShownOnce = true;
    switch (FWindowState) {
      case wsMinimized: FHandle->showMinimized(); break;
      case wsMaximized: FHandle->showMaximized(); break;
      default: FHandle->show(); break;
    }
    Raise(FHandle);
    if (Screen) Screen->SetActiveForm(this, first);
  } else {
    if (!FVisible) return;
    FVisible = false;
    if (FHandle) FHandle->hide();
    // During a modal loop ShowModal hands the activation over itself, so nothing is done here.
    if (Screen && Screen->ActiveForm() == this && !FModalLoop) Screen->ActiveFormGone(this, nullptr);
  }
}

int TCustomForm::ShowModal() {
  // Throws for a form that is already modal or already shows.
  if (FModalLoop || (FVisible && FHandle && FHandle->isVisible()))
    throw EInvalidOperation("表示中のウィンドウはモーダルにできません"_sj);
  TCustomForm* previous = Screen ? Screen->ActiveForm() : nullptr;
  // The press that opened the dialog ends in the dialog's window: no control keeps the capture.
  ReleaseCapture();
  FModalResult = mrNone;
  HandleNeeded();
  FHandle->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  FModalLoop = &loop;
  Show();
  // The form may be freed inside the nested loop, so its existence is checked before any member is
  // read again. When the application terminates, a missing result becomes mrCancel. If CloseModal
  // leaves FModalResult at mrNone, closing is refused and the loop runs again.
  for (;;) {
    if (!TComponent::Exists(this)) return mrCancel;
    if (FModalResult == mrNone && !(Application && Application->Terminated())) loop.exec();
    if (!TComponent::Exists(this)) return mrCancel;
    if (Application && Application->Terminated()) {
      if (FModalResult == mrNone) FModalResult = mrCancel;
      break;
    }
    if (FModalResult != mrNone) CloseModal();
    if (FModalResult != mrNone) break;
  }
  FModalLoop = nullptr;
  int result = FModalResult;
  // The form is hidden here rather than through SetVisible, so the activation goes to the previous
  // form below instead of to none.
  FVisible = false;
  if (FHandle) {
    FHandle->hide();
    FHandle->setWindowModality(Qt::NonModal);
  }
  if (Screen) {
    // The form that was active before is restored only if it still exists and shows.
    if (previous && (!TComponent::Exists(previous) || !previous->Showing())) previous = nullptr;
    Screen->ActiveFormGone(this, previous);
  }
  return result;
}

void TCustomForm::Release() {
  TCustomForm* self = this;
  // The form is freed from a zero timer, after the current handler has returned. Guarded counts as
  // a dispatch, so widgets disposed during Free are deleted later, not at once.
  QTimer::singleShot(0, QCoreApplication::instance(), [self] {
    if (TComponent::Exists(self)) Guarded([&] { self->Free(); });
  });
}

void TCustomForm::SetWindowState(TWindowState Value) {
  // The state is kept even without a visible window, and SetVisible applies it at the next show.
  FWindowState = Value;
  if (!FHandle || !FVisible) return;
  switch (Value) {
    case wsMinimized: FHandle->showMinimized(); break;
    case wsMaximized: FHandle->showMaximized(); break;
    default: FHandle->showNormal(); break;
  }
}

void TCustomForm::SetText(const AnsiString& Value) {
  TCustomControl::SetText(Value);
  if (FHandle) FHandle->setWindowTitle(SjisToQString(Value));
}

TPoint TCustomForm::ClientOrigin() const {
  if (FHandle) {
    // The screen position of the widget's own origin, which lies inside the window frame. Without
    // a widget, the stored bounds are given.
    QPoint p = FHandle->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
  }
  return {FLeft, FTop};
}

static TSystemMoveHook g_systemMoveHook;

// Returns the previous hook, so a caller can put it back.
TSystemMoveHook SetSystemMoveHook(TSystemMoveHook Hook) { return std::exchange(g_systemMoveHook, std::move(Hook)); }

void TCustomForm::WMSysCommand(TMessage& Message) {
  // The low four bits of the command are masked off before matching. Only move, close and minimize
  // are carried out.
  switch (Message.WParam & 0xFFF0) {
    case SC_MOVE:
      // The system moves the window until the button comes up: started after that, the window
      // would follow the pointer until the next click.
      if (!LeftButtonDown(FHandle)) break;
      // A hook, when one is set, takes over the move from Qt's system move.
      if (g_systemMoveHook)
        g_systemMoveHook(this, Message.WParam);
      else if (FHandle && FHandle->windowHandle())
        FHandle->windowHandle()->startSystemMove();
      break;
    case SC_CLOSE: Close(); break;
    case SC_MINIMIZE: SetWindowState(wsMinimized); break;
    default: break;
  }
}
