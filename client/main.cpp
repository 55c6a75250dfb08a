// Korinta: the office calendar.
#include <sys/stat.h>

#include <exception>
#include <string>

#include "client/Heap.h"
#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The size of "yotei.dat", 0 when there is none.
size_t StoreFileBytes() {
  struct stat st;
  const std::string path = ToSystemPath(korinta::ScheduleFilePath());
  // A missing file, a failed stat or a path that is no regular file (a folder, for instance) all
  // give 0.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap is sized from the store file before the store is read ahead and before the
  // application object exists.
  korinta::PrepareMainHeap(korinta::StoreHeapBytes(StoreFileBytes()));
  korinta::ReadScheduleStoreAhead();
  TApplication application(argc, argv);
  // This is only allowed once the application object has been constructed.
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
    korinta::EndStartHeap();  // the start is over: what its loading freed goes back
    Application->Run();
  } catch (const std::exception& e) {
    // Any standard exception from form creation or the message loop is shown to the user. The
    // program still returns 0.
    Application->ShowException(e);
  }
  return 0;
}
