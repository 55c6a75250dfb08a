// "User.dat" read into the entry dialog's person list by its opening step.
//
// Checked: only an Exception escapes; the list holds the file's lines as a string list reads
// them, and the person typed before the opening stays.
#include "fuzz/support/FuzzClient.h"

using namespace fuzzclient;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureClientWindows();
  const AnsiString path = FuzzFolder() + "User.dat";
  SaveFileBytes(path, InputText(Data, Size));
  Form2->ComboBox1->Items()->Clear();
  Form2->ComboBox1->SetText("person");
  try {
    Form2->FormActivate(nullptr);
  } catch (const Exception&) {
  }
  TStringList lines;
  lines.LoadFromFile(path);
  FUZZ_CHECK(Items(Form2->ComboBox1->Items()) == Items(&lines));
  FUZZ_CHECK(Form2->ComboBox1->Text() == "person");
  return 0;
}
