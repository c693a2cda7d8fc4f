#include "engine/base/allocator_counters.h"

// A sanitizer puts its own allocator in place of glibc's, whose counters
// would then only see what the sanitizer runtime itself takes from malloc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KEMU_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEMU_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef KEMU_SANITIZER_ALLOCATOR
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships no header for them, though its ASan and TSan runtimes export both.
#include <cstddef>
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
#endif
#else
#include <malloc.h>
#endif

namespace engine {

AllocatorCounters ReadAllocatorCounters() {
  AllocatorCounters out;
#ifdef KEMU_SANITIZER_ALLOCATOR
  out.allocatedBytes = static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
  out.reservedBytes = static_cast<std::int64_t>(__sanitizer_get_heap_size());
#else
  // Large blocks are mapped on their own (hblkhd), outside every arena: they
  // are both in use and held from the system.
  const struct mallinfo2 info = mallinfo2();
  out.allocatedBytes = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
  out.reservedBytes = static_cast<std::int64_t>(info.arena + info.hblkhd);
#endif
  return out;
}

}  // namespace engine
