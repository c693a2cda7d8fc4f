#pragma once
// Lists whose identity decides when a street graph built from them is stale.
//
// A graph is rebuilt when one of its source lists was replaced by another
// list or changed its length; editing points in place does not count, so a
// signature never has to walk the points. A SignedList gets a fresh identity
// whenever it is constructed, copied or assigned a new vector (a replacement
// in the design's terms) and keeps it while `items` is edited in place.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kemu {

// Process-wide serial of list identities; main thread only, never 0.
inline std::uint32_t NextListIdentity() {
  static std::uint32_t next = 0;
  if (++next == 0) ++next;
  return next;
}

template <typename T>
class SignedList {
 public:
  std::vector<T> items;

  SignedList() : identity_(NextListIdentity()) {}
  SignedList(std::vector<T> v) : items(std::move(v)), identity_(NextListIdentity()) {}  // NOLINT: a replacement
  SignedList(const SignedList& o) : items(o.items), identity_(NextListIdentity()) {}
  SignedList& operator=(const SignedList& o) {
    if (this != &o) Replace(o.items);
    return *this;
  }
  SignedList& operator=(std::vector<T> v) {
    Replace(std::move(v));
    return *this;
  }

  void Replace(std::vector<T> v) {
    items = std::move(v);
    identity_ = NextListIdentity();
  }

  std::uint32_t identity() const { return identity_; }
  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }

 private:
  std::uint32_t identity_;
};

// identity x 31 + count in 32-bit wrap-around arithmetic.
inline std::int32_t ListSignature(std::uint32_t identity, std::size_t count) {
  return static_cast<std::int32_t>(identity * 31u + static_cast<std::uint32_t>(count));
}

// 0 for a missing list.
template <typename T>
std::int32_t Sig(const SignedList<T>* list) {
  return list ? ListSignature(list->identity(), list->size()) : 0;
}
template <typename T>
std::int32_t Sig(const SignedList<T>& list) {
  return Sig(&list);
}

// s x 31 + value in 32-bit wrap-around arithmetic.
inline std::int32_t FoldSignature(std::int32_t s, std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(s) * 31u + static_cast<std::uint32_t>(value));
}

}  // namespace kemu
