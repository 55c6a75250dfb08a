// Shows the demo form in a real window. With "--quit-after <ms>" it closes itself after that
// time, for screenshots taken by a script.
#include <QTimer>

#include <cstdlib>
#include <cstring>

#include "platform/forms/Forms.h"
#include "tools/formsdemo/DemoForm.h"

using formsdemo::TDemoForm;

TDemoForm* DemoForm = nullptr;

int main(int argc, char** argv) {
  int quitAfter = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after") == 0) quitAfter = std::atoi(argv[i + 1]);
  TApplication app(argc, argv);
  Application->Initialize();
  Application->SetTitle("FormsDemo");
  formsdemo::RegisterDemoClasses();
  Application->CreateForm(DemoForm);
  if (quitAfter > 0) QTimer::singleShot(quitAfter, [] { DemoForm->Close(); });
  Application->Run();
  return 0;
}
