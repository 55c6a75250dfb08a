// Comma text: split, joined and split again gives the same fields; the list reads and writes it
// the same way.
#include "fuzz/support/FuzzSupport.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const AnsiString input = InputText(Data, Size);
  std::vector<AnsiString> fields = SplitCommaText(input);
  AnsiString joined = JoinCommaText(fields);
  // An empty last field of several is lost on the way back (",," reads as two fields, they
  // write as ","), as the list rules have it; every other list comes back whole.
  if (fields.size() < 2 || !fields.back().empty()) FUZZ_CHECK(SplitCommaText(joined) == fields);
  TStringList list;
  list.SetCommaText(input);
  FUZZ_CHECK(list.Lines() == fields);
  FUZZ_CHECK(list.CommaText() == joined);
  return 0;
}
