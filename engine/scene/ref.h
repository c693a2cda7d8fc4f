#pragma once
// Weak handles to scene objects and components.
//
// Every GameObject and Component owns a life token. A Ref<T> keeps a weak
// pointer to that token beside the raw pointer: once the target is destroyed
// (at the end of the frame in which Destroy was called, or at once for
// DestroyImmediate and scene unloads) the token dies and the Ref reads empty.
// A Ref never keeps its target alive.
//
// Dereferencing an empty Ref (-> or *) is a programmer error: it stops the
// process with a message naming the type, in every build, instead of reading
// through a null pointer. Code that may see an empty Ref tests it or uses get().

#include <memory>
#include <typeinfo>

namespace engine {

// Logs which Ref<T> was dereferenced while empty and aborts.
[[noreturn]] void AbortOnEmptyRef(const std::type_info& type);

using LifeToken = std::shared_ptr<const int>;

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }  // NOLINT: implicit like a pointer

  template <typename U>
  Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}  // NOLINT

  void Reset(T* target = nullptr) {
    ptr_ = target;
    life_ = target ? std::weak_ptr<const int>(target->lifeToken()) : std::weak_ptr<const int>();
  }

  // The target, or nullptr once it is destroyed.
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  bool isValid() const { return get() != nullptr; }
  explicit operator bool() const { return isValid(); }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  template <typename U>
  friend class Ref;
  T* Checked() const {
    T* target = get();
    if (!target) AbortOnEmptyRef(typeid(T));
    return target;
  }
  std::weak_ptr<const int> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
