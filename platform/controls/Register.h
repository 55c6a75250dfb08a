#pragma once
// Makes the standard controls creatable from stored descriptions. Call once at program start
// (calling again does no harm), before the first form is read.
void RegisterStandardControls();
