#include "engine/store/secure_store.h"

#if KEMU_HAVE_LIBSECRET
#include <libsecret/secret.h>

#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/base/secret_redaction.h"
#endif

namespace engine {

namespace {

#if KEMU_HAVE_LIBSECRET

// Items carry the schema's name as an attribute, so only Kemu's own items are
// ever found or cleared, whatever else the keyring holds.
const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};  // the attribute list ends at the first entry without a name
    made.name = "org.kemu.Secret";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

// The error's message, freeing it; `fallback` when libsecret gave none.
std::string TakeMessage(GError*& error, const char* fallback) {
  std::string message = error != nullptr && error->message != nullptr ? error->message : fallback;
  g_clear_error(&error);
  return message;
}

// Empty when a secret service answers on the session bus, else why not. Fails
// at once without a session bus; a bus without the service answers with no
// owner for its name.
std::string ProbeService() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service == nullptr) return "no secret service: " + TakeMessage(error, "the session bus could not be reached");
  g_clear_error(&error);
  gchar* owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service));
  const bool answers = owner != nullptr;
  g_free(owner);
  g_object_unref(service);
  return answers ? std::string() : "no secret service: nothing on the session bus provides org.freedesktop.secrets";
}

// Attributes travel as D-Bus strings: UTF-8 text without NUL.
bool IsKeyText(std::string_view key) { return g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr); }

SecureStoreStatus Failed(std::string error) { return {false, std::move(error)}; }

// The desktop's keyring over D-Bus, through libsecret's blocking calls (each
// runs its own short loop, so no GLib main loop is needed). Whether a service
// answers is asked once, on first use.
class SecretServiceStore final : public SecureStore {
 public:
  bool available() const override { return Absence().empty(); }

  SecureStoreStatus Save(std::string_view key, std::string_view value) override {
    if (auto refusal = Refusal(key); refusal.has_value()) return *refusal;
    // The value goes as a C string: a NUL would cut it short unseen.
    if (value.find('\0') != std::string_view::npos)
      return Failed("secret \"" + std::string(key) + "\" not saved: the value holds a NUL byte");
    const std::string name(key), text(value), label = "Kemu: " + name;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
                                                       nullptr, &error, "key", name.c_str(), nullptr);
    if (stored != FALSE && error == nullptr) return {true, {}};
    // Error texts come from the keyring and D-Bus; none should quote the value, and none may.
    return Failed(RedactSecret("secret \"" + name + "\" not saved: " + TakeMessage(error, "the keyring refused it"),
                               value));
  }

  SecureStoreStatus Load(std::string_view key, std::string& value) override {
    value.clear();
    if (auto refusal = Refusal(key); refusal.has_value()) return *refusal;
    const std::string name(key);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "key", name.c_str(), nullptr);
    if (error != nullptr) {
      secret_password_free(found);
      return Failed("secret \"" + name + "\" not loaded: " + TakeMessage(error, ""));
    }
    if (found != nullptr) value = found;
    secret_password_free(found);  // wipes the copy libsecret made
    return {true, {}};
  }

  SecureStoreStatus Remove(std::string_view key) override {
    if (auto refusal = Refusal(key); refusal.has_value()) return *refusal;
    const std::string name(key);
    GError* error = nullptr;
    // False without an error means there was nothing to remove.
    secret_password_clear_sync(Schema(), nullptr, &error, "key", name.c_str(), nullptr);
    if (error != nullptr) return Failed("secret \"" + name + "\" not removed: " + TakeMessage(error, ""));
    return {true, {}};
  }

 private:
  const std::string& Absence() const {
    if (!probed_) {
      probed_ = true;
      absence_ = ProbeService();
      if (!absence_.empty()) Log::Warning("[SecureStore] " + absence_ + "; secrets will not be kept.");
    }
    return absence_;
  }

  std::optional<SecureStoreStatus> Refusal(std::string_view key) const {
    if (const std::string& absent = Absence(); !absent.empty()) return Failed(absent);
    if (!IsKeyText(key)) return Failed("secret key refused: it must be UTF-8 text without NUL bytes");
    return std::nullopt;
  }

  mutable bool probed_ = false;
  mutable std::string absence_;  // empty once a service answered
};

#else

// Built without libsecret: there is nowhere safe to keep a secret, so none is
// kept, and callers take their path for a device without a secure store.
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
  static SecureStoreStatus Unavailable() { return {false, "no secret service: built without libsecret"}; }
};

#endif

}  // namespace

std::unique_ptr<SecureStore> MakeSecretServiceStore() {
#if KEMU_HAVE_LIBSECRET
  return std::make_unique<SecretServiceStore>();
#else
  return std::make_unique<NoSecretService>();
#endif
}

}  // namespace engine
