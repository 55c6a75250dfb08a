/*
 * Binds forms, the application object and the screen list to Qt widgets and event loops. Each form
 * is a top-level widget whose flags follow its border style and icons; SetVisible and ShowModal
 * show it and report it to Screen, which tracks the active form and moves focus into it. ShowModal
 * runs a nested QEventLoop that SetModalResult, Close, Terminate and destruction exit, and after
 * each exit it asks OnClose through CloseModal before returning. TApplication installs itself as
 * Application over any previous one and runs the main loop until Terminate; Release defers freeing
 * a form to a zero-delay timer so it happens after the current event returns.
 */
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/forms/QtBridge.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"

using namespace forms_detail;

namespace {
// Brings a window to the front where the platform can.
void Raise(QWidget* w) {
  // Computed once; raising is skipped on the offscreen platform.
  static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
  if (w && canRaise) w->raise();
}
}  // namespace

TApplication* Application = nullptr;
// Screen exists from static initialisation onward, while Application stays null until a
// TApplication is built.
TScreen* Screen = new TScreen(nullptr);

// ---------------------------------------------------------------------------------------------
// TCustomForm.

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner), FIcon(std::make_unique<TIcon>()) {
  FVisible = false;
  FColor = clBtnFace;
  FWidth = 320;
  FHeight = 240;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Without a handle the change waits for WidgetCreated, which applies a non-empty icon.
  FIcon->OnChange = [this](TObject*) {
    if (FHandle) FHandle->setWindowIcon(FIcon->ToQIcon());
  };
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (!ComponentState().Contains(csDestroying)) Destroying();
  // Exiting the loop lets a pending ShowModal return; it then finds the form gone and yields
  // mrCancel.
  if (FModalLoop) FModalLoop->exit();
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

void TCustomForm::AfterConstruction() {
  if (FCreated) return;
  FCreated = true;
  DoCreate();
  // OnCreate may free the form, so the deferred Show runs only if it still exists.
  if (FShowAfterCreate && TComponent::Exists(this)) {
    FShowAfterCreate = false;
    Show();
  }
}

void TCustomForm::BeforeDestruction() {
  if (!ComponentState().Contains(csDestroying)) DoDestroy();
  if (FModalLoop) FModalLoop->exit();
  TCustomControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  DispatchScope scope;
  RunGuarded([&] {
    if (OnCreate) OnCreate(this);
  });
}

void TCustomForm::DoDestroy() {
  DispatchScope scope;
  RunGuarded([&] {
    if (OnDestroy) OnDestroy(this);
  });
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::DoActivate() {
  DispatchScope scope;
  RunGuarded([&] { Activate(); });
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

// Needs both the form's own visible flag and a widget that Qt reports as visible.
bool TCustomForm::Showing() const { return FVisible && FHandle && FHandle->isVisible(); }

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style &= ~WS_CHILD;
}

// The parent is ignored so every form is a top-level widget; closing the window must not delete
// the widget the form still holds.
QWidget* TCustomForm::CreateWidget(QWidget*, const TCreateParams& Params) {
  auto* w = new TControlWidget(this, nullptr);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

// Applies the title, icon and flags that were set before the widget existed.
void TCustomForm::WidgetCreated() {
  FHandle->setWindowTitle(SjisToQString(FText));
  if (!FIcon->Empty()) FHandle->setWindowIcon(FIcon->ToQIcon());
  ApplyWindowFlags();
}

// bsNone adds frameless to a plain window, tool and dialog styles replace the base flags, and the
// others get a title bar. A close button needs biSystemMenu, and minimize or maximize buttons need
// it too and appear only for bsSingle and bsSizeable: bsDialog with {biSystemMenu, biMaximize}
// gets a close button but no maximize.
void TCustomForm::ApplyWindowFlags() {
  if (!FHandle) return;
  Qt::WindowFlags f = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    case bsDialog: f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    default: f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
  }
  if (FBorderStyle != bsNone) {
    if (FBorderIcons.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
      if (FBorderIcons.Contains(biSystemMenu) && FBorderIcons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
      if (FBorderIcons.Contains(biSystemMenu) && FBorderIcons.Contains(biMaximize)) f |= Qt::WindowMaximizeButtonHint;
    }
  }
  unsigned bits = static_cast<unsigned>(f.toInt());
  // Unchanged flags are skipped; Qt hides a widget whose flags change, so a visible one is shown
  // again after its geometry is reapplied.
  if (bits == FAppliedFlags) return;
  FAppliedFlags = bits;
  bool wasVisible = FHandle->isVisible();
  FHandle->setWindowFlags(f);
  UpdateWidgetGeometry();
  if (wasVisible) FHandle->show();
}

// Only the four centring positions move the form, and only on its first show.
void TCustomForm::ApplyPosition() {
  if (FPosition != poScreenCenter && FPosition != poDesktopCenter && FPosition != poMainFormCenter &&
      FPosition != poOwnerFormCenter)
    return;
  // Falls back to 1024×768 at the origin without a primary screen. E.g. an area of (0,0,1920,1040)
  // and a 320×240 form give left 800 and top 400.
  QRect area(0, 0, 1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  TCustomForm* center = nullptr;
  if (FPosition == poMainFormCenter && Application) center = Application->MainForm();
  if (FPosition == poOwnerFormCenter) center = dynamic_cast<TCustomForm*>(Owner());
  if (center == this || (center && !center->Showing())) center = nullptr;
  if (center)
    area = QRect(center->Left(), center->Top(), center->Width(), center->Height());
  SetBounds(area.x() + (area.width() - FWidth) / 2, area.y() + (area.height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::SetVisible(bool Value) {
  // While loading, showing is only remembered, for AfterConstruction to carry out.
  if (ComponentState().Contains(csLoading)) {
    FShowAfterCreate = Value;
    return;
  }
  if (Value) {
    // Showing before construction finished fires OnCreate first, which may free the form.
    if (!FCreated) AfterConstruction();
    if (!TComponent::Exists(this)) return;
    // An already visible form is only raised and made active; SetActiveForm does nothing if it
    // already is active.
    if (FVisible && FHandle && FHandle->isVisible()) {
      Raise(FHandle);
      if (Screen) Screen->SetActiveForm(this, false);
      return;
    }
    FVisible = true;
    HandleNeeded();
    ApplyWindowFlags();
    // The position is applied on the first show only, so later shows keep where the user left the
    // window.
    bool first = !FShownOnce;
    if (first) ApplyPosition();
    FShownOnce = true;
    switch (FWindowState) {
      case wsMinimized: FHandle->showMinimized(); break;
      case wsMaximized: FHandle->showMaximized(); break;
      default: FHandle->show(); break;
    }
    Raise(FHandle);
    // FirstShow lets the first show fire OnActivate even when no form was active before.
    if (Screen) Screen->SetActiveForm(this, first);
  } else {
    if (!FVisible) return;
    FVisible = false;
    if (FHandle) FHandle->hide();
    // A hidden active form hands activation to nobody; a modal form's activation is passed on by
    // ShowModal after its loop instead.
    if (Screen && Screen->ActiveForm() == this && !FModalLoop) Screen->ActiveFormGone(this, nullptr);
  }
}

void TCustomForm::Show() { SetVisible(true); }

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::Active() const { return Screen && Screen->ActiveForm() == this; }

void TCustomForm::SetWindowFocus() {
  if (!FActiveControl || !TComponent::Exists(FActiveControl) || !FActiveControl->CanFocus())
    FActiveControl = FindNextControl(nullptr, true, true, false);
  if (FActiveControl) SetFocusedControl(FActiveControl);
}

// Refuses a form that is already modal or visible, and remembers the active form so it can return
// there afterwards.
int TCustomForm::ShowModal() {
  if (FModalLoop || (FVisible && FHandle && FHandle->isVisible()))
    throw EInvalidOperation("表示中のウィンドウはモーダルにできません"_sj);
  TCustomForm* previous = Screen ? Screen->ActiveForm() : nullptr;
  FModalResult = mrNone;
  HandleNeeded();
  FHandle->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  FModalLoop = &loop;
  Show();
  for (;;) {
    if (!TComponent::Exists(this)) return mrCancel;
    // The loop runs only while there is no result and no termination, so a result set during Show
    // skips it.
    if (FModalResult == mrNone && !(Application && Application->Terminated())) loop.exec();
    if (!TComponent::Exists(this)) return mrCancel;
    if (Application && Application->Terminated()) {
      if (FModalResult == mrNone) FModalResult = mrCancel;
      break;
    }
    // CloseModal may veto by clearing the result, and then the loop runs again.
    if (FModalResult != mrNone) CloseModal();
    if (FModalResult != mrNone) break;
  }
  FModalLoop = nullptr;
  int result = FModalResult;
  // After the loop the form is hidden, modality is dropped and activation returns to the previous
  // form if it still exists and shows.
  FVisible = false;
  if (FHandle) {
    FHandle->hide();
    FHandle->setWindowModality(Qt::NonModal);
  }
  if (Screen) {
    if (previous && (!TComponent::Exists(previous) || !previous->Showing())) previous = nullptr;
    Screen->ActiveFormGone(this, previous);
  }
  return result;
}

void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) FModalResult = mrNone;
    if (action == caFree) Release();
  } catch (const std::exception& e) {
    FModalResult = mrNone;
    HandleException(e);
  }
}

void TCustomForm::SetModalResult(int Value) {
  FModalResult = Value;
  // Outside ShowModal the result is only stored.
  if (Value != mrNone && FModalLoop) FModalLoop->exit();
}

void TCustomForm::Close() {
  // A modal form only gets mrCancel here; OnClose runs later from CloseModal inside ShowModal.
  if (FModalLoop) {
    SetModalResult(mrCancel);
    return;
  }
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whatever non-caNone action OnClose chose.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::QtClose() {
  if (!FBorderIcons.Contains(biSystemMenu)) return;
  Close();
}

// The Exists check covers a form freed before the timer fires, so two Release calls free it once.
void TCustomForm::Release() {
  TCustomForm* self = this;
  QTimer::singleShot(0, QCoreApplication::instance(), [self] {
    if (TComponent::Exists(self)) Guarded([&] { self->Free(); });
  });
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState Value) {
  FWindowState = Value;
  // Without a visible widget the state is only stored, and SetVisible applies it on the next show.
  if (!FHandle || !FVisible) return;
  switch (Value) {
    case wsMinimized: FHandle->showMinimized(); break;
    case wsMaximized: FHandle->showMaximized(); break;
    default: FHandle->showNormal(); break;
  }
}

void TCustomForm::SetIcon(const TIcon* Value) {
  if (Value) FIcon->Assign(*Value);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && !ContainsControl(Control)) throw EInvalidOperation("コントロールはこのフォームにありません"_sj);
  if (ComponentState().Contains(csLoading) || !Showing() || !Active()) {
    FActiveControl = Control;
    return;
  }
  if (Control) SetFocusedControl(Control);
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (!Showing()) {
    FActiveControl = Control;
    return;
  }
  SetFocusedControl(Control);
}

void TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == this) Control = nullptr;
  FActiveControl = Control;
  if (Control != FFocusedControl) {
    TWinControl* old = FFocusedControl;
    FFocusedControl = Control;
    if (old && TComponent::Exists(old)) old->Perform(CM_EXIT, 0, 0);
    if (FFocusedControl != Control) return;  // the exit moved the focus on
    if (Control && TComponent::Exists(Control)) Control->Perform(CM_ENTER, 0, 0);
    if (FFocusedControl != Control) return;
  }
  if (Control && TComponent::Exists(Control) && Control->FHandle) {
    // Qt focus is set only when the focus widget does not already have it.
    if (QWidget* w = Control->FocusWidget(); w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
  }
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  CancelDrag();
  if (TControl* c = GetCaptureControl(); c && (c == this || ContainsControl(c))) ReleaseCapture();
}

void TCustomForm::SetText(const AnsiString& Value) {
  TCustomControl::SetText(Value);
  if (FHandle) FHandle->setWindowTitle(SjisToQString(Value));
}

// With a widget, the client origin is its top-left corner in screen coordinates; without one, it
// is the form's stored Left and Top.
TPoint TCustomForm::ClientOrigin() const {
  if (FHandle) {
    QPoint p = FHandle->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
  }
  return {FLeft, FTop};
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FFocusedControl) FFocusedControl = nullptr;
  }
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SYSCOMMAND: WMSysCommand(Message); return;
    case WM_CLOSE: Close(); return;
    default: TCustomControl::Dispatch(Message);
  }
}

static TSystemMoveHook g_systemMoveHook;

TSystemMoveHook SetSystemMoveHook(TSystemMoveHook Hook) { return std::exchange(g_systemMoveHook, std::move(Hook)); }

void TCustomForm::WMSysCommand(TMessage& Message) {
  // The low four bits are masked off before matching, so a command that sets them still matches
  // its base SC_ code; SC_MOVE goes to the test hook when one is set, otherwise to the window
  // system's move.
  switch (Message.WParam & 0xFFF0) {
    case SC_MOVE:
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

void TCustomForm::Paint() {}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---------------------------------------------------------------------------------------------
// TApplication.

TApplication::TApplication() : TComponent(nullptr) { Setup(); }

// A QApplication is created, and owned here, only when none exists yet.
TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  if (!QCoreApplication::instance()) FOwnQtApp = std::make_unique<QApplication>(argc, argv);
  Setup();
}

// Stacks over any previous Application. Hiding the last window must not end the loop, and
// unhandled exceptions go to the current Application's ShowException, or to stderr when there is
// none.
void TApplication::Setup() {
  FPrevious = Application;
  Application = this;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  InstallFontSubstitutions();
  FTitle = ProgramTitle();
  SetExceptionHandler([](const std::exception& E) {
    if (Application)
      Application->ShowException(E);
    else
      std::fprintf(stderr, "%s\n", E.what());
  });
}

// Pending deferred deletions are flushed before the previous Application is restored.
TApplication::~TApplication() {
  Destroying();
  DestroyComponents();
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Application = FPrevious;
}

void TApplication::Run() {
  if (FMainForm && FShowMainForm) {
    DispatchScope scope;
    RunGuarded([&] { FMainForm->Show(); });
  }
  // Terminate may be called while the main form is shown, and then no loop runs.
  if (FTerminated) return;
  QEventLoop loop;
  FRunLoop = &loop;
  loop.exec();
  FRunLoop = nullptr;
}

// Exits the main loop and every form's modal loop; each ShowModal then sees Terminated and
// returns.
void TApplication::Terminate() {
  FTerminated = true;
  if (FRunLoop) FRunLoop->exit();
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (QEventLoop* l = Screen->Forms(i)->FModalLoop) l->exit();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::ShowException(const std::exception& E) { MessageDlg(MessageOf(E), mtError, {mbOK}, 0); }

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TScreen.

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

// An out-of-range index goes to ListIndexError.
TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) ListIndexError(Index);
  return FForms[static_cast<size_t>(Index)];
}

int TScreen::Width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

// Keeps one Qt override cursor for any non-default value: crDefault to crHourGlass pushes one, a
// later change pops and pushes, and a return to crDefault pops it.
void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  if (FCursor != crDefault) QGuiApplication::restoreOverrideCursor();
  FCursor = Value;
  if (Value != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(Value)));
}

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

// Removes every entry of Form; an active Form leaves no active form, and no other form is
// activated.
void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveForm == Form) FActiveForm = nullptr;
}

// SetWindowFocus runs exit and enter handlers that may change the active form, so OnActivate fires
// only if Form is still active, and only when another form was active before or on a first show.
void TScreen::SetActiveForm(TCustomForm* Form, bool FirstShow) {
  TCustomForm* previous = FActiveForm;
  if (previous == Form) return;
  FActiveForm = Form;
  Form->SetWindowFocus();
  if (FActiveForm == Form && (previous || FirstShow)) Form->DoActivate();
}

// Ignored unless Form is active; Next is raised and focused, but no OnActivate fires.
void TScreen::ActiveFormGone(TCustomForm* Form, TCustomForm* Next) {
  if (FActiveForm != Form) return;
  FActiveForm = Next;
  if (Next) {
    Raise(Next->FHandle);
    Next->SetWindowFocus();
  }
}
