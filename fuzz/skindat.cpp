// "skin.dat" read by the skin dialog's reader: the name, the three preview buttons' places and
// the two colours.
//
// Checked: only an Exception escapes; it comes exactly when one of lines 2 to 9 is missing or no
// integer; every field set before it (all of them without it) holds the value its line gives. A
// first line that is no skin name (it would lead out of the skin folder) is refused with a box,
// and no field changes.
#include "fuzz/support/FuzzClient.h"

using namespace fuzzclient;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureClientWindows();
  const AnsiString path = FuzzFolder() + "skin.dat";
  SaveFileBytes(path, InputText(Data, Size));
  // The fields in their reading order.
  TRgnBtn* buttons[] = {Form4->RgnBtn1, Form4->RgnBtn2, Form4->RgnBtn3};
  auto field = [&](int Number) -> int {
    if (Number >= 8) return static_cast<int>((Number == 8 ? Form4->ColorDialog1 : Form4->ColorDialog2)->Color());
    TRgnBtn* b = buttons[(Number - 2) / 2];
    return Number % 2 == 0 ? b->Top() : b->Left();
  };
  const AnsiString nameBefore = Form4->ComboBox1->Text();
  std::vector<int> before;
  for (int number = 2; number <= 9; ++number) before.push_back(field(number));

  bool raised = false, taken = false;
  try {
    taken = Form4->ReadSkinData(path);
  } catch (const Exception&) {
    raised = true;
  }

  TStringList lines;
  lines.LoadFromFile(path);
  auto line = [&lines](int Number) { return Number <= lines.Count() ? lines.Get(Number - 1) : AnsiString(); };
  if (!line(1).empty() && !IsSkinName(line(1))) {
    FUZZ_CHECK(!raised && !taken);
    FUZZ_CHECK(Form4->ComboBox1->Text() == nameBefore);
    for (int number = 2; number <= 9; ++number) FUZZ_CHECK(field(number) == before[number - 2]);
    return 0;
  }
  FUZZ_CHECK(raised != taken);
  FUZZ_CHECK(Form4->ComboBox1->Text() == line(1));
  int number = 2;
  for (; number <= 9; ++number) {
    int value = 0;
    if (!TryStrToInt(line(number), value)) break;
    FUZZ_CHECK(field(number) == value);
  }
  FUZZ_CHECK(raised == (number <= 9));
  return 0;
}
