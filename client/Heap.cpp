#include "client/Heap.h"

#include <malloc.h>

namespace korinta {

void ReleaseFreeHeap() { malloc_trim(0); }

}  // namespace korinta
