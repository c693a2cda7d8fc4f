#include "engine/base/allocator_counters.h"

namespace engine {

AllocatorCounters ReadAllocatorCounters() { return {}; }

}  // namespace engine
