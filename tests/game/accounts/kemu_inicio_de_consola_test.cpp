/*
 * Runs the console sign-in against a loopback server whose answers come from a backend model, then
 * looks at what it left in the session store, the credential vault, the preferences file and the
 * log. SignIn launches the component, finds it in the engine by its type and runs frames until it
 * reports that it has ended. The secrets are searched for in the log as well as in the file.
 */
#include "game/accounts/kemu_inicio_de_consola.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "game/accounts/kemu_credential_vault.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/game_manager.h"
#include "tests/game/accounts/kemu_api_world.h"
#include "tools/loopback/kemu_backend_model.h"

namespace kemu {
namespace {

constexpr const char* kPassword = "Clave#Secreta-123";

struct ConsoleLogin : ::testing::Test {
  engine::LogCapture log;  // before the world: components log until shutdown
  test::ApiWorld api;
  loopback::KemuBackendModel model;
  // Must stay below model, since members are initialised in the order they are declared and this
  // one calls into it.
  int ana = model.AddPlayer({.nombre = "Ana", .email = "ana@kemu.test", .password = kPassword});

  ConsoleLogin() { api.server.SetDefaultHandler(model.AsHandler()); }

  KemuInicioDeConsola* SignIn(const std::string& password) {
    KemuInicioDeConsola::Lanzar(api.world.engine(), "ana@kemu.test", password);
    auto* inicio = api.world.engine().FindObjectOfType<KemuInicioDeConsola>();
    // terminado tells that the attempt has ended and not that it succeeded; the wrong-password
    // test waits on it too.
    EXPECT_TRUE(api.FramesUntil([&] { return inicio->terminado(); }, 60));
    return inicio;
  }
};

TEST_F(ConsoleLogin, KeepsWhatALoginKeepsAndLogsNoSecret) {
  SignIn(kPassword);
  const std::optional<std::string> token = KemuSessionStore::TryGetValidToken();
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(KemuSessionStore::IdJugador(), ana);
  EXPECT_EQ(KemuSessionStore::Email(), "ana@kemu.test");
  std::string email, password;
  // TryCargar needs consent as well as both values, so this also shows that the login recorded
  // Acepto.
  EXPECT_TRUE(KemuCredentialVault::TryCargar(email, password)) << "remembered for renewals";
  EXPECT_EQ(password, kPassword);
  EXPECT_TRUE(log.contains("[Cuenta] Sesion iniciada: jugador " + std::to_string(ana)));
  EXPECT_FALSE(log.contains(kPassword));
  EXPECT_FALSE(log.contains(*token));
  // The file has to be written first, or the search below could miss a token still held in memory.
  ASSERT_TRUE(engine::Prefs::Save());
  EXPECT_EQ(test::ReadFile(api.world.dataPath() + "/prefs.json").find(*token), std::string::npos);
}

TEST_F(ConsoleLogin, TheServersTotalIsAnnouncedWhenItChanges) {
  SignIn(kPassword);
  // The sign-in is over by now, so the line shows that something keeps listening to the score.
  GameManager::Instance()->Score().SetTotal(250);
  EXPECT_TRUE(log.contains("[Cuenta] Puntaje total en el servidor: 250."));
}

TEST_F(ConsoleLogin, AWrongPasswordStoresNothing) {
  SignIn("otra");
  EXPECT_FALSE(KemuSessionStore::HasStoredSession());
  EXPECT_NE(KemuCredentialVault::Consentimiento(), EstadoConsentimiento::Acepto);
  EXPECT_TRUE(log.contains("[Cuenta] No se pudo iniciar sesion"));
}

}  // namespace
}  // namespace kemu
