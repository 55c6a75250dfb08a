// Korinhub: the schedule server of the office calendar.
#include <exception>

#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"
#include "server/Unit1.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  try {
    // The classes must be registered before CreateForm, because the form reads its description in
    // its constructor.
    korinhub::RegisterServerClasses();
    Application->Initialize();
    Application->SetTitle("予定表サーバ"_sj);
    Application->CreateForm(korinhub::Form1);
    Application->Run();
  } catch (const std::exception& e) {
    // Only std::exception is caught and shown. The exit code is 0 either way.
    Application->ShowException(e);
  }
  return 0;
}
