#pragma once
// The fortune: the word drawn at start (FortuneWord, Unit1.h) and the day's luck shown by a
// double click on the fortune panel.
#include "platform/rtl/AnsiString.h"

namespace korinta {

// The rows of the lucky colour, lucky item and day message tables.
constexpr int kFortuneRows = 15;

// The box text for one row of each table (0 to kFortuneRows - 1); lines end with LF CR.
AnsiString FortuneBoxText(int Colour, int Item, int Message);

}  // namespace korinta
