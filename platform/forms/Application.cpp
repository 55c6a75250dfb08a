/*
 * Sets up the global application object and runs its event loop. Constructing a TApplication makes
 * it the global Application and remembers the one before; a Qt application is created only when
 * none exists yet. Setup keeps Qt from quitting when the last window closes, installs the font
 * substitutions and Qt's translations, takes the program title and sends exceptions to
 * ShowException. Run shows the main form, then runs a local loop until Terminate exits it. The
 * destructor frees the owned components, flushes deferred deletions and restores the previous
 * Application.
 */
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstdio>

#include "platform/forms/Backend.h"
#include "platform/rtl/Guard.h"

using namespace forms_detail;

TApplication* Application = nullptr;

namespace {
// Qt's own texts (standard buttons, the colour and folder dialogs) in the user's language, once
// per Qt application; without a translation for it they stay as they are.
void InstallQtTranslations() {
  // The translator is a child of the Qt application, so this QPointer turns null when that
  // application goes, and a later one gets a translator again.
  static QPointer<QTranslator> installed;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || installed) return;
  auto* translator = new QTranslator(app);
  if (translator->load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator))
    installed = translator;
  else
    delete translator;
}
}  // namespace

TApplication::TApplication() : TComponent(nullptr) { Setup(); }

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  if (!QCoreApplication::instance()) FOwnQtApp = std::make_unique<QApplication>(argc, argv);
  Setup();
}

void TApplication::Setup() {
  FPrevious = Application;
  Application = this;
  // The loop then ends through Terminate, not when the last window closes.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  InstallFontSubstitutions();
  InstallQtTranslations();
  FTitle = ProgramTitle();
  SetExceptionHandler([](const std::exception& E) {
    if (Application)
      Application->ShowException(E);
    else
      std::fprintf(stderr, "%s\n", E.what());
  });
}

TApplication::~TApplication() {
  Destroying();
  DestroyComponents();
  // Pending deferred deletions run now, while the Qt application still exists.
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Application = FPrevious;
}

void TApplication::Run() {
  if (FMainForm && FShowMainForm) {
    // The scope counts the Show as dispatching, so widgets are not deleted under it.
    DispatchScope scope;
    RunGuarded([&] { FMainForm->Show(); });
  }
  // A Terminate called during that Show skips the loop entirely.
  if (FTerminated) return;
  QEventLoop loop;
  FRunLoop = &loop;
  loop.exec();
  FRunLoop = nullptr;
}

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
