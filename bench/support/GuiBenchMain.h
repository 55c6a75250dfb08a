#pragma once
// The shared main of benchmark programs that need windows answers every message box with its
// first button, notes it on the standard error and counts it: a benchmark that must see none
// compares the count before and after its run.
int GuiBenchBoxesShown();
