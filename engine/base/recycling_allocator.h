#pragma once
// An allocator that keeps the single objects it frees for the next one of the
// same size instead of handing them back to the heap. Once a family of
// objects that comes and goes (a hash table's nodes, shared_ptr blocks made
// with allocate_shared) has reached its largest number, making and dropping
// them allocates nothing. Arrays (a hash table's buckets) come from the heap
// as usual. Kept blocks stay until the process ends; any thread may allocate
// and free.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace engine {

namespace detail {

// The free blocks of one size and alignment, linked through their own memory.
template <std::size_t Size, std::size_t Align>
class FreeBlocks {
 public:
  static void* Take() {
    std::lock_guard lock(mutex_);
    Link* b = head_;
    if (b) head_ = b->next;
    return b;
  }
  static void Give(void* p) {
    std::lock_guard lock(mutex_);
    head_ = ::new (p) Link{head_};
  }

 private:
  struct Link {
    Link* next;
  };
  static inline std::mutex mutex_;
  static inline Link* head_ = nullptr;
};

}  // namespace detail

template <typename T>
class RecyclingAllocator {
 public:
  using value_type = T;

  RecyclingAllocator() noexcept = default;
  template <typename U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n == 1 && kRecycled)
      if (void* p = Blocks::Take()) return static_cast<T*>(p);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1 && kRecycled) {
      Blocks::Give(p);
      return;
    }
    std::allocator<T>().deallocate(p, n);
  }

  template <typename U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }

 private:
  // A block must hold the free list's link.
  // NOLINTBEGIN(bugprone-sizeof-expression): T is the element, a pointer in a container of pointers
  static constexpr bool kRecycled = sizeof(T) >= sizeof(void*) && alignof(T) >= alignof(void*);
  using Blocks = detail::FreeBlocks<sizeof(T), alignof(T)>;
  // NOLINTEND(bugprone-sizeof-expression)
};

}  // namespace engine
