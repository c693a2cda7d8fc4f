#pragma once
// A store for secrets (remembered credentials, a session token) kept out of
// the preference file: save, load and remove text by key.
//
// Each engine owns one store and installs it behind the static facade
// `Secrets`, like the other platform services. Two kinds exist:
// - the desktop's secret service (libsecret over D-Bus), for users. When the
//   program was built without libsecret, or no secret service answers, every
//   call fails with a reason and `available()` is false; secrets are never
//   written to a file instead;
// - an in-memory store for tests, whose calls can be made to fail.
//
// Values are never logged, and error texts never hold them. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/service_slot.h"

namespace engine {

struct SecureStoreStatus {
  bool ok = false;
  std::string error;  // why it failed; empty when ok
};

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // Whether calls can work at all (a secret service is there).
  virtual bool available() const = 0;
  virtual SecureStoreStatus Save(std::string_view key, std::string_view value) = 0;
  // An absent key is ok with an empty value.
  virtual SecureStoreStatus Load(std::string_view key, std::string& value) = 0;
  // Removing an absent key is ok.
  virtual SecureStoreStatus Remove(std::string_view key) = 0;
};

enum class SecureStoreOp { Save, Load, Remove };

// For tests: values in memory, and failures on demand.
class MemorySecureStore final : public SecureStore {
 public:
  bool available() const override { return available_; }
  SecureStoreStatus Save(std::string_view key, std::string_view value) override;
  SecureStoreStatus Load(std::string_view key, std::string& value) override;
  SecureStoreStatus Remove(std::string_view key) override;

  // Every later call of that kind fails with `error` until cleared; an empty
  // error clears it.
  void SetFailure(SecureStoreOp op, std::string error);
  // As a machine without a secret service: unavailable, every call fails.
  void SetAvailable(bool available) { available_ = available; }
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  std::string failSave_, failLoad_, failRemove_;
  bool available_ = true;
};

enum class SecureStoreKind {
  SecretService,  // the desktop's secret service (users)
  Memory,         // MemorySecureStore (tests)
};

// The store of the desktop's secret service (or, without one, of none).
std::unique_ptr<SecureStore> MakeSecretServiceStore();

// The engine's current store. With none installed every call fails (an error
// logged once per gap) and available() is false.
class Secrets {
 public:
  static void Use(SecureStore* store);
  static SecureStore* Current();
  static bool available();
  static SecureStoreStatus Save(std::string_view key, std::string_view value);
  static SecureStoreStatus Load(std::string_view key, std::string& value);
  static SecureStoreStatus Remove(std::string_view key);
};

}  // namespace engine
