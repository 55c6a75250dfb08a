/*
 * Carries the form's lifecycle, close and focus rules, leaving the window-system work to helpers
 * such as ExitModalLoop, UpdateWindowIcon and FocusControlWidget. OnCreate and OnDestroy each run
 * guarded inside a DispatchScope: AfterConstruction fires OnCreate once and then performs a Show
 * that FShowAfterCreate held back. Close lets OnClose pick an action of hiding, minimizing,
 * releasing or nothing, while a modal form only receives mrCancel. Focus changes send CM_EXIT to
 * the old control and CM_ENTER to the new one, and stop if a handler moved the focus elsewhere.
 */
#include "platform/forms/Forms.h"

#include "platform/forms/Backend.h"
#include "platform/rtl/Guard.h"

using namespace forms_detail;

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner), FIcon(std::make_unique<TIcon>()) {
  FVisible = false;
  FColor = clBtnFace;
  FWidth = 320;
  FHeight = 240;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Keeps the window icon in step with every later change to FIcon.
  FIcon->OnChange = [this](TObject*) { UpdateWindowIcon(); };
  if (Screen) Screen->AddForm(this);
}

// Leaves any modal loop so a pending ShowModal can return, and drops the form from Screen and from
// Application's main-form slot.
TCustomForm::~TCustomForm() {
  if (!ComponentState().Contains(csDestroying)) Destroying();
  ExitModalLoop();
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

void TCustomForm::AfterConstruction() {
  // FCreated keeps OnCreate to one call even when Show forces construction early.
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
  ExitModalLoop();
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

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Forms are top-level windows, never children.
  Params.Style &= ~WS_CHILD;
}

void TCustomForm::Show() { SetVisible(true); }

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::Active() const { return Screen && Screen->ActiveForm() == this; }

void TCustomForm::SetWindowFocus() {
  if (!FActiveControl || !TComponent::Exists(FActiveControl) || !FActiveControl->CanFocus())
    FActiveControl = FindNextControl(nullptr, true, true, false);
  if (FActiveControl) SetFocusedControl(FActiveControl);
}

void TCustomForm::CloseModal() {
  try {
    // caNone clears the modal result so the modal loop keeps running, and caFree releases the
    // form; an exception from OnClose also keeps the form open and goes to HandleException.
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
  // mrNone only stores the value; any other result ends the modal loop.
  if (Value != mrNone) ExitModalLoop();
}

void TCustomForm::Close() {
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
  // A window without a system menu ignores the window system's close request.
  if (!FBorderIcons.Contains(biSystemMenu)) return;
  Close();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetIcon(const TIcon* Value) {
  if (Value) FIcon->Assign(*Value);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && !ContainsControl(Control)) throw EInvalidOperation("コントロールはこのフォームにありません"_sj);
  // While loading, hidden or inactive, the control is only remembered and gets focus when the form
  // is activated.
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
  // The form itself counts as no focused control.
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
  // Real widget focus moves only for a control that already has a window handle.
  if (Control && TComponent::Exists(Control) && Control->FHandle) FocusControlWidget(Control);
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  CancelDrag();
  // Releases the mouse capture only when it is held by this form or one of its controls.
  if (TControl* c = GetCaptureControl(); c && (c == this || ContainsControl(c))) ReleaseCapture();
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

void TCustomForm::Paint() {}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
