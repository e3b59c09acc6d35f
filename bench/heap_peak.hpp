#pragma once
// The heap this process holds, counted by the benchmarks' own operator new:
// what a routine itself allocates at its peak, whatever pages the process
// already had resident before it.

#include <cstdint>

namespace bench {

// Starts a new peak from what is held now.
void ResetHeapPeak();
// Bytes held at the peak since the last reset, beyond what was held then.
std::int64_t HeapPeakBytes();

}  // namespace bench
