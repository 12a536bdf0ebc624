// The heap a piece of work uses at its peak: the bench program replaces the
// global operator new and delete with counting ones, so every container of
// the readers is measured, on Linux and on Windows alike.
#pragma once

#include <cstddef>

// Starts a measurement: the peak is set to what is in use now.
void ResetHeapPeak();
// Bytes in use at the highest point since ResetHeapPeak(), above what was in
// use then.
std::size_t HeapPeakAboveStart();
