// Korinta: the office calendar.
#include <exception>

#include "client/Heap.h"
#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"

int main(int argc, char** argv) {
  korinta::ReadScheduleStoreAhead();
  TApplication application(argc, argv);
  korinta::AllowSortingScheduleStoreAhead();
  try {
    korinta::RegisterClientClasses();
    Application->Initialize();
    Application->SetTitle("Korinta！"_sj);
    Application->CreateForm(korinta::Form1);
    Application->CreateForm(korinta::Form2);
    Application->CreateForm(korinta::Form3);
    Application->CreateForm(korinta::Form4);
    Application->CreateForm(korinta::Form5);
    korinta::ReleaseFreeHeap();  // what the start-up's loading freed
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  return 0;
}
