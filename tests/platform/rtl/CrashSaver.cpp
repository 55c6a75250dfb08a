// crash_saver <file> <0|1>: saves the two crash-test stores into File alternately, the given
// one first, through the client's save path, until it is killed. Writes one byte to its
// standard output once both stores are built, just before the first save.
#include <unistd.h>

#include <cstdlib>

#include "platform/rtl/Classes.h"
#include "tests/platform/rtl/CrashStores.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  TStringList stores[2];
  FillCrashStore(stores[0], 0);
  FillCrashStore(stores[1], 1);
  int next = std::atoi(argv[2]) == 1 ? 1 : 0;
  if (::write(1, "r", 1) != 1) return 3;
  for (;;) {
    stores[next].SaveToFile(argv[1]);
    next ^= 1;
  }
}
