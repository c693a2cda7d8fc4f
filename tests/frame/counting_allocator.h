#pragma once
// Counts heap allocations. The executable that links counting_allocator.cpp
// has its global operator new and delete (every form) replaced by ones that
// forward to malloc and free, so they stay exact under AddressSanitizer,
// which keeps watching the memory through malloc. Only the thread that
// started an AllocationCount is counted: the frame runs there, while the HTTP
// worker's own bookkeeping is not the frame's.

#include <cstddef>
#include <string>

namespace kemu::test {

class AllocationCount {
 public:
  // Starts counting on this thread; counts nest by pausing the outer one.
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Stops counting for good; the figures stay readable.
  void Stop();
  std::size_t allocations() const { return allocations_; }
  std::size_t deallocations() const { return deallocations_; }
  // Size and call stack of the first allocations counted, for a failure message.
  std::string Where() const;

  // Used by the replaced operators.
  void NoteAllocation(std::size_t bytes);
  void NoteDeallocation() { ++deallocations_; }

 private:
  static constexpr int kTraces = 6;
  static constexpr int kDepth = 20;
  struct Trace {
    std::size_t bytes = 0;
    int depth = 0;
    void* frames[kDepth] = {};
  };
  std::size_t allocations_ = 0;
  std::size_t deallocations_ = 0;
  int traced_ = 0;
  Trace traces_[kTraces];
  AllocationCount* outer_ = nullptr;
  bool stopped_ = false;
};

}  // namespace kemu::test
