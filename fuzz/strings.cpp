// Text files read into string lists: from bytes and from a file alike, and what a list writes
// reads back as the same lines.
#include "fuzz/support/FuzzSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const AnsiString path = FuzzFolder() + "fuzz.txt";
  const AnsiString input = InputText(Data, Size);
  TStringList fromText;
  fromText.SetText(input);
  SaveFileBytes(path, input);
  TStringList fromFile;
  fromFile.LoadFromFile(path);
  FUZZ_CHECK(fromFile.Lines() == fromText.Lines());

  fromText.SaveToFile(path);
  TStringList again;
  again.LoadFromFile(path);
  FUZZ_CHECK(again.Lines() == fromText.Lines());
  if (fromText.Count() > 0) FUZZ_CHECK(fromText.IndexOf(fromText[0]) == 0);
  return 0;
}
