/*
 * Sends the program's global operator new and delete to malloc, posix_memalign and free, and tells
 * the calling thread's active AllocationCount about them on the way. The operators at the end
 * funnel into Allocate, AllocateNoThrow and Release, which find the count through t_active.
 * Constructing a count makes it the active one, and Stop hands the place back to the count it
 * displaced. NoteAllocation stores raw stack addresses, and the costly naming of them waits until
 * Where is called.
 */
#include "tests/frame/counting_allocator.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace kemu::test {
namespace {

// Plain thread-local pointer set to a constant, so operator new can read it at any moment without
// running an initialiser that might itself allocate.
thread_local AllocationCount* t_active = nullptr;
// Without it, an allocation made by backtrace, which may load a library on its first use, would
// come back into NoteAllocation and recurse.
thread_local bool t_inside = false;  // inside the counter's own work (stack capture)

}  // namespace

// Named, not anonymous, so that stack traces can tell these frames apart.
namespace counting {

// Notes the request once, before any memory is sought, so retries through the new-handler are not
// counted again.
void* Allocate(std::size_t bytes, std::size_t alignment) {
  if (AllocationCount* count = t_active; count && !t_inside) {
    t_inside = true;
    count->NoteAllocation(bytes);
    t_inside = false;
  }
  // malloc(0) may return null, which the loop would take for exhausted memory, while operator new
  // must give a non-null pointer. The count has already noted the size as 0.
  if (bytes == 0) bytes = 1;
  for (;;) {
    void* p = nullptr;
    // The unaligned operators pass 0 and so take malloc. A type aligned to 64 goes to
    // posix_memalign.
    if (alignment <= alignof(std::max_align_t)) {
      p = std::malloc(bytes);
    } else if (posix_memalign(&p, alignment, bytes) != 0) {
      p = nullptr;
    }
    if (p) return p;
    // The handler may free memory, install another handler or throw, so each return from it leads
    // to another try.
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// Catches whatever a new-handler throws as well as bad_alloc, since nothing may leave a noexcept
// function.
void* AllocateNoThrow(std::size_t bytes, std::size_t alignment) noexcept {
  try {
    return Allocate(bytes, alignment);
  } catch (...) {
    return nullptr;
  }
}

void Release(void* p) noexcept {
  // Deleting null is legal and releases nothing, so it is not counted.
  if (!p) return;
  if (AllocationCount* count = t_active; count && !t_inside) count->NoteDeallocation();
  // free takes blocks from both malloc and posix_memalign, so the aligned deletes need no path of
  // their own.
  std::free(p);
}

}  // namespace counting

namespace {

// "binary(mangled+0x1f) [0x...]" -> the demangled name, or the line as it is.
std::string Readable(const char* line) {
  const std::string s(line);
  const auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
  // A line such as "app(+0x1f) [0x...]" carries no symbol name and is returned whole.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  // For "test(_Z3foov+0x1f)" open is 4 and plus is 12, so 7 characters are cut out, "_Z3foov",
  // which becomes "foo()".
  const std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : mangled;
}

}  // namespace

AllocationCount::AllocationCount() : outer_(t_active) { t_active = this; }

AllocationCount::~AllocationCount() { Stop(); }

// May be called more than once: the destructor's call after an explicit Stop does nothing.
void AllocationCount::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (t_active == this) t_active = outer_;
}

void AllocationCount::NoteAllocation(std::size_t bytes) {
  ++allocations_;
  // Past kTraces the total still grows, but no more stacks are captured.
  if (traced_ >= kTraces) return;
  Trace& t = traces_[traced_++];
  t.bytes = bytes;
  t.depth = backtrace(t.frames, kDepth);
}

std::string AllocationCount::Where() const {
  AllocationCount* const active = t_active;
  t_active = nullptr;  // what is built here is not counted
  std::string out;
  for (int i = 0; i < traced_; ++i) {
    const Trace& t = traces_[i];
    out += "allocation of " + std::to_string(t.bytes) + " bytes:\n";
    char** lines = backtrace_symbols(t.frames, t.depth);
    bool caller = false;  // past this counter and the replaced operator
    // backtrace_symbols returns null when it fails; the sizes are still listed then, without
    // frames.
    for (int f = 0; lines && f < t.depth; ++f) {
      const std::string name = Readable(lines[f]);
      const bool own = name.rfind("kemu::test::", 0) == 0 || name.rfind("operator new", 0) == 0;
      if (!caller && own) continue;
      if (name.rfind("testing::", 0) == 0) break;  // the test framework below the test
      caller = true;
      out += "    " + name + "\n";
    }
    std::free(lines);
  }
  t_active = active;
  return out;
}

}  // namespace kemu::test

// The replaced global operators: every form the language lets a program replace.
void* operator new(std::size_t n) { return kemu::test::counting::Allocate(n, 0); }
void* operator new[](std::size_t n) { return kemu::test::counting::Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return kemu::test::counting::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return kemu::test::counting::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return kemu::test::counting::AllocateNoThrow(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return kemu::test::counting::AllocateNoThrow(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return kemu::test::counting::AllocateNoThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return kemu::test::counting::AllocateNoThrow(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { kemu::test::counting::Release(p); }
void operator delete[](void* p) noexcept { kemu::test::counting::Release(p); }
// The size and alignment handed to the deletes below go unused, as free needs the pointer alone.
void operator delete(void* p, std::size_t) noexcept { kemu::test::counting::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { kemu::test::counting::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { kemu::test::counting::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { kemu::test::counting::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { kemu::test::counting::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { kemu::test::counting::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { kemu::test::counting::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { kemu::test::counting::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { kemu::test::counting::Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { kemu::test::counting::Release(p); }
