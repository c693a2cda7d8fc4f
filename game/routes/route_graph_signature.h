#pragma once
// Lists whose identity decides when a street graph built from them is stale.
//
// A graph is rebuilt when one of its source lists was replaced by another
// list or changed its length; editing points in place does not count, so a
// signature never has to walk the points. A SignedList gets a fresh identity
// whenever it is constructed, copied or assigned a new vector (a replacement
// in the design's terms) and keeps it while `items` is edited in place.

#include <array>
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

// What a graph remembers of one source list: its identity and its length,
// kept apart. Folding them into one number (identity x 31 + count) lets the
// next list made, one identity higher and 31 items shorter, pass for the old
// one, and then a stale graph is kept.
struct ListKey {
  std::uint32_t identity = 0;  // 0: no list (identities are never 0)
  std::size_t count = 0;
  friend bool operator==(const ListKey&, const ListKey&) = default;
};

// The keys of every source list of a graph, in a fixed order; a graph is
// stale when any of them differs.
template <std::size_t N>
using GraphSignature = std::array<ListKey, N>;

// The empty key for a missing list.
template <typename T>
ListKey Sig(const SignedList<T>* list) {
  return list ? ListKey{list->identity(), list->size()} : ListKey{};
}
template <typename T>
ListKey Sig(const SignedList<T>& list) {
  return Sig(&list);
}

}  // namespace kemu
