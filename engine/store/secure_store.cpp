/*
 * Implements the in-memory store and the static facade that forwards each call to the installed
 * store. Both empty the caller's string before a load can fail, so a failed load never leaves an
 * old value behind. The facade keeps no state but the slot, so Use must install a store before its
 * calls can succeed.
 */
#include "engine/store/secure_store.h"

namespace engine {

namespace {

ServiceSlot<SecureStore>& Slot() {
  static ServiceSlot<SecureStore> slot("[SecureStore] No secure store is installed; secrets cannot be kept.");
  return slot;
}

SecureStoreStatus Failed(std::string error) { return {false, std::move(error)}; }

}  // namespace

SecureStoreStatus MemorySecureStore::Save(std::string_view key, std::string_view value) {
  if (!available_) return Failed("no secure store on this machine");
  // Unavailability is tested first, so its message wins over a set failure; either way the entries
  // stay untouched.
  if (!failSave_.empty()) return Failed(failSave_);
  entries_.insert_or_assign(std::string(key), std::string(value));
  return {true, {}};
}

SecureStoreStatus MemorySecureStore::Load(std::string_view key, std::string& value) {
  value.clear();
  if (!available_) return Failed("no secure store on this machine");
  if (!failLoad_.empty()) return Failed(failLoad_);
  if (const auto it = entries_.find(key); it != entries_.end()) value = it->second;
  return {true, {}};
}

SecureStoreStatus MemorySecureStore::Remove(std::string_view key) {
  if (!available_) return Failed("no secure store on this machine");
  if (!failRemove_.empty()) return Failed(failRemove_);
  // The transparent comparator lets find take a string_view, but erasing by such a key needs
  // C++23, so the entry is erased by iterator.
  if (const auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
  return {true, {}};
}

void MemorySecureStore::SetFailure(SecureStoreOp op, std::string error) {
  switch (op) {
    case SecureStoreOp::Save:
      failSave_ = std::move(error);
      break;
    case SecureStoreOp::Load:
      failLoad_ = std::move(error);
      break;
    case SecureStoreOp::Remove:
      failRemove_ = std::move(error);
      break;
  }
}

void Secrets::Use(SecureStore* store) { Slot().Use(store); }
SecureStore* Secrets::Current() { return Slot().Peek(); }

bool Secrets::available() {
  // Peek, not Get: asking for availability must not log the missing store or use up the one report
  // of this gap.
  SecureStore* store = Slot().Peek();
  return store != nullptr && store->available();
}

SecureStoreStatus Secrets::Save(std::string_view key, std::string_view value) {
  SecureStore* store = Slot().Get();
  return store != nullptr ? store->Save(key, value) : Failed("no secure store is installed");
}

SecureStoreStatus Secrets::Load(std::string_view key, std::string& value) {
  // Cleared here as well, since without a store no other Load runs to do it.
  value.clear();
  SecureStore* store = Slot().Get();
  return store != nullptr ? store->Load(key, value) : Failed("no secure store is installed");
}

SecureStoreStatus Secrets::Remove(std::string_view key) {
  SecureStore* store = Slot().Get();
  return store != nullptr ? store->Remove(key) : Failed("no secure store is installed");
}

}  // namespace engine
