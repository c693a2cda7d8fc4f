#pragma once
// The process allocator's own counters: what the heap hands out and what it
// holds from the system. Read from glibc's mallinfo2 (allocated = in-use
// chunks plus mapped blocks; reserved = the arenas plus mapped blocks); a
// sanitizer build, whose allocator replaces glibc's, reads the sanitizer's.

#include <cstdint>

namespace engine {

struct AllocatorCounters {
  std::int64_t allocatedBytes = 0;  // bytes in live allocations; default 0
  std::int64_t reservedBytes = 0;   // bytes the allocator holds from the system; default 0
};

AllocatorCounters ReadAllocatorCounters();

}  // namespace engine
