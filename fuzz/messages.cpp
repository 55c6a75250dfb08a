// Bytes from the server as the main window receives them: cut into messages by the framer, each
// message applied to a small store (an error shown in its box, the next message still applied).
// The input's first byte gives the size of each receive (1 to 256 bytes); the held tail is
// flushed at the end, as the quiet after the last receive does.
//
// Checked after every message: the three calendars hold the same lines, the list holds each
// listable store line once, "yotei.dat" holds the store; nothing but an Exception escapes.
#include "client/ScheduleProtocol.h"
#include "fuzz/support/FuzzClient.h"

using namespace fuzzclient;

namespace {

const char kStore[] =
    "2001,2001,04,11,,,[\x8e\x52\x93\x63\x94\x4e\x8b\x78]\r\n"
    "2001,2001,05,03,,,[\x8d\xb2\x93\xa1\x89\xef\x8b\x63]\r\n"
    "2001,2001,04,11,,,[abc]\r\n"
    "short,line\r\n";

void CheckAll() {
  CheckStoreAndList();
  TStringList file;
  file.LoadFromFile(ScheduleFilePath());
  FUZZ_CHECK(Items(&file) == Items(Form1->MonthlyCalendar1->SpecialDayList()));
}

void Take(TScheduleFramer& Framer) {
  AnsiString message;
  while (Framer.Next(message)) {
    try {
      Form1->ApplyServerMessage(message);
    } catch (const Exception& e) {
      Application->ShowException(e);
    }
    CheckAll();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureClientWindows();
  if (Size == 0) return 0;
  // The small store, loaded anew.
  SaveFileBytes(ScheduleFilePath(), kStore);
  Form1->StoreReadError.clear();
  LoadScheduleStore();
  ShareScheduleStore(Form1->MonthlyCalendar1);
  RefillScheduleList();
  CheckAll();

  const size_t piece = size_t{1} + Data[0];
  const std::string_view stream(reinterpret_cast<const char*>(Data + 1), Size - 1);
  TScheduleFramer framer;
  for (size_t at = 0; at < stream.size(); at += piece) {
    framer.Feed(AnsiString(stream.substr(at, piece)));
    Take(framer);
  }
  framer.Flush();
  Take(framer);
  return 0;
}
