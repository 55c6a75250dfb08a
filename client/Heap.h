#pragma once
// The heap after the start: a large store's loading frees much (the file's text, the tables it
// was sorted by) in the heaps of the threads that read it.

namespace korinta {

// Gives what the heaps hold freed back to the system. Called once, when the windows stand.
void ReleaseFreeHeap();

}  // namespace korinta
