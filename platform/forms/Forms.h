#pragma once
// Forms, the application object and the screen.
//
// Activation: a form's OnActivate fires when the application's active form changes to it from
// another of the program's forms, and at its first show. Hiding and showing a form again, a
// message box closing over it, and a modal form closing over it (it hands the active state
// back without a new activation) fire nothing. The layer tracks this itself; the window
// system's focus plays no part.
//
// Program start:
//   int main(int argc, char** argv) {
//     TApplication app(argc, argv);        // the global Application (and Qt's application)
//     Application->Initialize();
//     Application->SetTitle("…"_sj);
//     Application->CreateForm(Form1);      // the first form created is the main form
//     Application->Run();                  // shows the main form; ends when it closes
//   }
// CreateForm constructs the form (which reads its description), sets the global reference,
// then runs the form's creation step (OnCreate). A form made with new gets its creation step
// from AfterConstruction(), or at the latest when it is first shown.
#include "platform/rtl/EnumNames.h"
#include <memory>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Icons.h"

class QEventLoop;
class QApplication;

KORINTA_ENUM(TBorderIcon, int, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = TSet<TBorderIcon>;
KORINTA_ENUM(TPosition, int,
             poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
KORINTA_ENUM(TWindowState, int, wsNormal, wsMinimized, wsMaximized);
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A form's Width and Height are those of its client area: the frame belongs to the window
// system. Left and Top are the window's position on the screen.
class TCustomForm : public TCustomControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  void SetVisible(bool Value) override;
  bool Showing() const override;
  void Show();
  void Hide() override;
  // Shows the form modally and runs a nested event loop until ModalResult is set (Close sets
  // mrCancel); then OnClose runs (caNone keeps the form open), the form hides and the form
  // that was active before becomes active again, without a new activation.
  int ShowModal();
  // Runs OnClose with caHide; the main form's close ends the application, others are hidden
  // (caHide), freed later (caFree) or minimised. A modal form sets mrCancel instead.
  void Close();
  // Frees the form from the event loop, after the current event.
  void Release();

  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value);
  bool Modal() const { return FModalLoop != nullptr; }
  // The application's active form is this one.
  bool Active() const;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(const TIcon* Value);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }

  // The control that has (or gets, when the form is shown) the focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // Gives the control the focus; OnExit of the old and OnEnter of the new control fire.
  void FocusControl(TWinControl* Control);
  // Ends mouse capture and dragging in the form.
  void SendCancelMode(TControl* Sender);

  void SetText(const AnsiString& Value) override;
  TPoint ClientOrigin() const override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TCloseEvent OnClose;

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // For the layer: the control with the focus changed.
  void SetFocusedControl(TWinControl* Control);

 protected:
  // Fire their events inside the error guard.
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void Activate();
  virtual void DoClose(TCloseAction& Action);

  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void Dispatch(TMessage& Message) override;
  void Paint() override;

 private:
  friend class TApplication;
  friend class TScreen;
  friend class TWinControl;
  void ApplyWindowFlags();
  void ApplyPosition();
  void CloseModal();
  void WMSysCommand(TMessage& Message);
  void QtClose();
  void SetWindowFocus();
  void DoActivate();
  // The window's side (platform/forms/qt).
  void UpdateWindowIcon();
  void ExitModalLoop();
  void FocusControlWidget(TWinControl* Control);

  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  std::unique_ptr<TIcon> FIcon;
  bool FKeyPreview = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  int FModalResult = mrNone;
  QEventLoop* FModalLoop = nullptr;
  bool FCreated = false;
  bool FShownOnce = false;
  bool FShowAfterCreate = false;
  unsigned FAppliedFlags = 0;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner);
};

// For tests: while set, a form's system move (WM_SYSCOMMAND with SC_MOVE) calls the hook with
// the form and the command instead of the window system. Returns the previous hook.
using TSystemMoveHook = std::function<void(TCustomForm* Form, WPARAM Command)>;
TSystemMoveHook SetSystemMoveHook(TSystemMoveHook Hook);

// ---------------------------------------------------------------------------------------------

class TApplication : public TComponent {
 public:
  // Uses the Qt application that exists, or makes one from the program's arguments. Sets the
  // global Application (the previous one comes back when this one goes) and installs the
  // default error handler.
  TApplication();
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  void Initialize() {}
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }

  // Makes a form owned by the application: constructs it, sets Reference, then runs its
  // creation step. The first form made this way is the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    T* form = new T(this);
    Reference = form;
    if (!FMainForm) FMainForm = form;
    form->AfterConstruction();
  }

  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }

  // Shows the main form (unless ShowMainForm is off) and runs the event loop until Terminate.
  void Run();
  // Ends Run and every modal loop (a modal form's result becomes mrCancel).
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles the events that are waiting.
  void ProcessMessages();

  // The default error handler: the error box with the exception's message.
  void ShowException(const std::exception& E);
  void HandleException(const std::exception& E) { ShowException(E); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TCustomForm;
  void Setup();
  std::unique_ptr<QApplication> FOwnQtApp;
  TApplication* FPrevious = nullptr;
  AnsiString FTitle;
  TCustomForm* FMainForm = nullptr;
  bool FShowMainForm = true;
  bool FShowHint = true;
  bool FTerminated = false;
  QEventLoop* FRunLoop = nullptr;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  // The application's active form, as the layer tracks it.
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int Index) const;
  // The size of the primary screen.
  int Width() const;
  int Height() const;
  // The screens, primary first, and the work area of each (what its panels and docks leave).
  int MonitorCount() const;
  TRect MonitorWorkareaRect(int Index) const;
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

 private:
  friend class TCustomForm;
  friend class TWinControl;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  // Makes Form the active form; Activate fires when it changes from another form, or at the
  // form's first show.
  void SetActiveForm(TCustomForm* Form, bool FirstShow);
  // The active form goes away (hidden, freed); the next active one is Next (may be null),
  // made active without activation.
  void ActiveFormGone(TCustomForm* Form, TCustomForm* Next);

  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
};

extern TApplication* Application;
extern TScreen* Screen;
