// AllocationCounter: how many times operator new ran, for the benchmarks that show a steady frame
// or refresh allocating nothing. Linked into a benchmark, AllocationCounter.cpp replaces the global
// operator new and delete of that executable.
#pragma once

#include <cstdint>

namespace bench {

// Every operator new (every form: sized, aligned, nothrow, arrays) since the program began.
std::int64_t Allocations();

} // namespace bench
