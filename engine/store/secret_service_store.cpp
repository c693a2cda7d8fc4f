#include "engine/store/secure_store.h"

namespace engine {

namespace {

// Until the desktop's secret service is wired, there is no store for users:
// every call fails, so callers take their path for a phone without one.
class NoSecretService final : public SecureStore {
 public:
  bool available() const override { return false; }
  SecureStoreStatus Save(std::string_view, std::string_view) override { return Unavailable(); }
  SecureStoreStatus Load(std::string_view, std::string& value) override {
    value.clear();
    return Unavailable();
  }
  SecureStoreStatus Remove(std::string_view) override { return Unavailable(); }

 private:
  static SecureStoreStatus Unavailable() { return {false, "no secret service"}; }
};

}  // namespace

std::unique_ptr<SecureStore> MakeSecretServiceStore() { return std::make_unique<NoSecretService>(); }

}  // namespace engine
