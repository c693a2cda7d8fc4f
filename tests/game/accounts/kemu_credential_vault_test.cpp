// The remembered credentials on the engine's secure store, with its failures
// made on demand: warnings carry the store's reason and never a value.
#include "game/accounts/kemu_credential_vault.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "engine/store/secure_store.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using Vault = KemuCredentialVault;
using engine::LogLevel;
using engine::SecureStoreOp;

constexpr const char* kEmail = "ana@example.org";
constexpr const char* kPassword = "Contrasena-9!";

// Fails every save after the first, as a keyring that locks between writes.
class SecondSaveFails final : public engine::SecureStore {
 public:
  bool available() const override { return true; }
  engine::SecureStoreStatus Save(std::string_view key, std::string_view value) override {
    // The key is recorded before the verdict, so refused writes are listed too. The size after the
    // push is the number of this call: 1 goes through to inner, 2 and above fail.
    attempted.emplace_back(key);
    if (attempted.size() > 1) return {false, "keyring locked"};
    return inner.Save(key, value);
  }
  engine::SecureStoreStatus Load(std::string_view key, std::string& value) override { return inner.Load(key, value); }
  engine::SecureStoreStatus Remove(std::string_view key) override { return inner.Remove(key); }

  engine::MemorySecureStore inner;
  std::vector<std::string> attempted;
};

class KemuCredentialVaultTest : public ::testing::Test {
 protected:
  engine::MemorySecureStore& secrets() {
    // The cast is unchecked, so it holds just as long as TestWorld sets up its engine with a
    // MemorySecureStore.
    return static_cast<engine::MemorySecureStore&>(world.engine().secureStore());
  }
  bool Cargar() { return Vault::TryCargar(email, password); }

  test::TestWorld world;
  // Both start non-empty so that a load which clears its outputs can be told from one which leaves
  // them alone.
  std::string email = "stale";
  std::string password = "stale";
};

TEST_F(KemuCredentialVaultTest, ConsentIsAPreferenceAndStartsUnasked) {
  EXPECT_EQ(Vault::Consentimiento(), EstadoConsentimiento::SinPreguntar);
  Vault::SetConsentimiento(EstadoConsentimiento::Rechazo);
  // The answers are kept as numbers, 1 for Acepto and 2 for Rechazo. Renumbering the enum would
  // change the meaning of answers already saved on a device.
  EXPECT_EQ(engine::Prefs::GetInt(Vault::ConsentKey), 2);
  EXPECT_NE(test::ReadFile(world.dataPath() + "/prefs.json").find(Vault::ConsentKey), std::string::npos) << "saved";
  Vault::SetConsentimiento(EstadoConsentimiento::Acepto);
  EXPECT_EQ(engine::Prefs::GetInt(Vault::ConsentKey), 1);
  // 9 matches no state, and it must read as unasked instead of being cast into the enum, so that
  // it cannot pass for consent.
  engine::Prefs::SetInt(Vault::ConsentKey, 9);
  EXPECT_EQ(Vault::Consentimiento(), EstadoConsentimiento::SinPreguntar) << "an unknown value";
}

TEST_F(KemuCredentialVaultTest, SavedCredentialsLoadOnlyWithConsent) {
  ASSERT_TRUE(Vault::Guardar(kEmail, kPassword)) << "saving does not check consent";
  EXPECT_EQ(secrets().entries().at(Vault::EmailKey), kEmail);
  EXPECT_EQ(secrets().entries().at(Vault::PasswordKey), kPassword);
  EXPECT_EQ(test::ReadFile(world.dataPath() + "/prefs.json").find(kPassword), std::string::npos);

  for (const auto estado : {EstadoConsentimiento::SinPreguntar, EstadoConsentimiento::Rechazo}) {
    Vault::SetConsentimiento(estado);
    // The failure works as a tripwire. Cargar returns false either way, but a load that reached
    // the store would put this reason into the log.
    secrets().SetFailure(SecureStoreOp::Load, "must not be read");
    engine::LogCapture log;
    EXPECT_FALSE(Cargar());
    EXPECT_EQ(email, "");
    EXPECT_EQ(password, "");
    EXPECT_FALSE(log.contains("must not be read")) << "nothing read without consent";
  }
  // An empty reason lifts the failure again.
  secrets().SetFailure(SecureStoreOp::Load, "");
  Vault::SetConsentimiento(EstadoConsentimiento::Acepto);
  EXPECT_TRUE(Cargar());
  EXPECT_EQ(email, kEmail);
  EXPECT_EQ(password, kPassword);
}

TEST_F(KemuCredentialVaultTest, EmptyValuesAreRefusedWithoutTouchingTheStore) {
  // The same tripwire for writes: an attempt would log a warning, so an empty log shows that the
  // refusal came before the store was used.
  secrets().SetFailure(SecureStoreOp::Save, "must not be written");
  engine::LogCapture log;
  EXPECT_FALSE(Vault::Guardar("", kPassword));
  EXPECT_FALSE(Vault::Guardar(kEmail, ""));
  EXPECT_EQ(log.lines().size(), 0U);
}

TEST_F(KemuCredentialVaultTest, OneValueMissingLoadsAsFalse) {
  Vault::SetConsentimiento(EstadoConsentimiento::Acepto);
  // Written straight to the store, because Guardar refuses an empty value and so cannot produce a
  // half-filled pair.
  ASSERT_TRUE(secrets().Save(Vault::EmailKey, kEmail).ok);
  EXPECT_FALSE(Cargar());
  EXPECT_EQ(email, kEmail) << "what was read is handed out";
  EXPECT_EQ(password, "");
}

TEST_F(KemuCredentialVaultTest, AFailedSecondWriteGivesFalseAfterBothWereAttempted) {
  SecondSaveFails store;
  engine::Secrets::Use(&store);
  engine::LogCapture log;
  EXPECT_FALSE(Vault::Guardar(kEmail, kPassword));
  // Use was given the address of a local, so the world's own store goes back before that local
  // dies. The check in between is an EXPECT, which does not leave the test early.
  engine::Secrets::Use(&world.engine().secureStore());
  EXPECT_EQ(store.attempted, (std::vector<std::string>{Vault::EmailKey, Vault::PasswordKey}));
  // One warning and not two, since the first write went through.
  EXPECT_EQ(log.count(LogLevel::Warning, "[KemuCredentialVault] No se pudo guardar: keyring locked"), 1);
  EXPECT_FALSE(log.contains(kPassword));
}

TEST_F(KemuCredentialVaultTest, StoreFailuresBecomeWarningsWithTheReasonOnly) {
  Vault::SetConsentimiento(EstadoConsentimiento::Acepto);
  ASSERT_TRUE(Vault::Guardar(kEmail, kPassword));
  const struct {
    SecureStoreOp op;
    const char* warning;
  } cases[] = {
      {SecureStoreOp::Save, "[KemuCredentialVault] No se pudo guardar: keyring locked"},
      {SecureStoreOp::Load, "[KemuCredentialVault] No se pudo leer: keyring locked"},
      {SecureStoreOp::Remove, "[KemuCredentialVault] No se pudo borrar: keyring locked"},
  };
  // Both entries are stored beforehand, so a failing load or removal has something to work on. The
  // failure is set for one operation at a time and lifted before the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    secrets().SetFailure(c.op, "keyring locked");
    engine::LogCapture log;
    switch (c.op) {
      case SecureStoreOp::Save:
        EXPECT_FALSE(Vault::Guardar(kEmail, kPassword));
        break;
      case SecureStoreOp::Load:
        EXPECT_FALSE(Cargar());
        EXPECT_EQ(password, "");
        break;
      case SecureStoreOp::Remove:
        Vault::Olvidar();
        break;
    }
    secrets().SetFailure(c.op, "");
    // Two warnings mean that the vault goes on to the second entry after the first has failed, for
    // saving, loading and removing alike.
    EXPECT_EQ(log.count(LogLevel::Warning, c.warning), 2) << "one per entry";
    EXPECT_FALSE(log.contains(kPassword));
  }
}

TEST_F(KemuCredentialVaultTest, WithoutASecureStoreNothingIsKept) {
  secrets().SetAvailable(false);
  Vault::SetConsentimiento(EstadoConsentimiento::Acepto);
  engine::LogCapture log;
  EXPECT_FALSE(Vault::Guardar(kEmail, kPassword));
  EXPECT_FALSE(Cargar());
  // The two warnings are those of Guardar, one per entry; a failed load is worded differently and
  // is not counted here.
  EXPECT_EQ(log.count(LogLevel::Warning, "[KemuCredentialVault] No se pudo guardar"), 2);
  EXPECT_EQ(test::ReadFile(world.dataPath() + "/prefs.json").find(kPassword), std::string::npos);
}

TEST_F(KemuCredentialVaultTest, OlvidarRemovesBoth) {
  Vault::SetConsentimiento(EstadoConsentimiento::Acepto);
  ASSERT_TRUE(Vault::Guardar(kEmail, kPassword));
  Vault::Olvidar();
  EXPECT_TRUE(secrets().entries().empty());
  // Consent is still given at this point, so the false comes from the missing entries.
  EXPECT_FALSE(Cargar());
  EXPECT_EQ(Vault::Consentimiento(), EstadoConsentimiento::Acepto) << "consent stays";
}

}  // namespace
}  // namespace kemu
