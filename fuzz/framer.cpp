// The client's framer of the server's stream and the joiner after it; the checks are in
// FramerCheck.h, which the framer's unit test runs too.
#include "fuzz/FramerCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) { return FuzzScheduleFramer(Data, Size); }
