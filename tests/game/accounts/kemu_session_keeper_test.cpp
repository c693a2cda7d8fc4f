// Session renewal against a real TLS backend on loopback: one login shared by
// every caller, the same-account rule, refused credentials, and the keeper's
// checks on start, focus and pause. Every answer is handed over before the
// next frame, so a renewal ends in the frame after it was sent.
#include "game/accounts/kemu_session_keeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/store/secure_store.h"
#include "game/accounts/kemu_backend_settings.h"
#include "game/accounts/kemu_credential_vault.h"
#include "game/accounts/kemu_parental_control.h"
#include "game/accounts/kemu_session_store.h"
#include "tests/support/http_frames.h"
#include "tools/loopback/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using Keeper = KemuSessionKeeper;
using Store = KemuSessionStore;

// The wall clock stands here unless a test moves it, so every expiry and activity stamp in these
// tests is this number plus an offset.
constexpr std::int64_t kStart = 1800000000;
constexpr const char* kLoginPath = "/api/auth/login";
constexpr const char* kOldToken = "old-token-5b1e";
constexpr const char* kFreshToken = "fresh-token-c0d9";
constexpr const char* kEmail = "ana@example.org";
constexpr const char* kPassword = "Contrasena-9!";
constexpr const char* kPin = "4821";

// The player is pasted in as raw JSON, so it must be a complete object. An empty string leaves the
// member out altogether: LoginAnswer("") gives
// {"token":"fresh-token-c0d9","expiraEnSegundos":86400}.
std::string LoginAnswer(const std::string& jugador) {
  std::string body = std::string(R"({"token":")") + kFreshToken + R"(","expiraEnSegundos":86400)";
  if (!jugador.empty()) body += R"(,"jugador":)" + jugador;
  return body + "}";
}

// Same id and e-mail as the session SignedIn stores, but the name is "Ana M." where that one has
// "Ana", so a test can tell whether the answer's player was written.
const std::string kAna = R"({"idJugador":7,"nombre":"Ana M.","email":"ana@example.org","puntaje":40})";

class KemuSessionKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWall(kStart);
    // The origin is set without the last character of the url, and an empty string back from
    // SetOrigen means it was accepted. The loopback certificate has to be given as the CA, or the
    // client could not verify the TLS server.
    std::string origen = server.url("");
    origen.pop_back();
    ASSERT_EQ(KemuBackendSettings::SetOrigen(origen), "");
    KemuBackendSettings::SetCaFile(std::string(KEMU_SOURCE_DIR) + "/tests/support/fixtures/loopback_cert.pem");
    Answer(200, LoginAnswer(kAna));
  }

  void SetWall(std::int64_t seconds) {
    world.clock().SetWall(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
  }
  // The latest call decides what later logins get, which lets a test switch from 200 to 401
  // halfway through.
  void Answer(int status, std::string body) {
    server.Reply("POST", kLoginPath,
                 {.status = status, .body = std::move(body), .contentType = "application/json",
                  .headers = {{"Connection", "close"}}});
  }
  // A signed-in player 7 whose credentials are remembered with consent.
  void SignedIn(std::int32_t expiraEnSegundos = 600, const char* vaultEmail = kEmail) {
    // The session is always stored under kEmail, while the vault may be given another address.
    // That difference is what the same-account test plays on.
    Store::SaveSession(kOldToken, expiraEnSegundos, 7, "Ana", kEmail);
    KemuCredentialVault::SetConsentimiento(EstadoConsentimiento::Acepto);
    ASSERT_TRUE(KemuCredentialVault::Guardar(vaultEmail, kPassword));
  }
  // The cast is unchecked and relies on TestWorld giving its engine a MemorySecureStore.
  engine::MemorySecureStore& secrets() {
    return static_cast<engine::MemorySecureStore&>(world.engine().secureStore());
  }
  // Counts over the server's whole life, so a test that loops over cases has to compare against an
  // earlier count.
  std::size_t logins() const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == kLoginPath ? 1 : 0;
    return n;
  }
  // Frames (answers handed over first) until no renewal runs.
  bool RunRenewal() {
    // The limit of 600 frames makes a renewal that never ends fail the test instead of hanging it.
    // With no renewal running the loop is skipped and the answer is true at once.
    for (int i = 0; i < 600 && Keeper::renovando(); ++i) test::StepAfterAnswers(world, 0.1);
    return !Keeper::renovando();
  }
  // Renews once and answers the result.
  std::optional<bool> Renew() {
    // Stays empty if the callback is never called, so comparing with false tells a refused renewal
    // from a silent one. The callback writes to this local, which is why the renewal is run to its
    // end before returning.
    std::optional<bool> result;
    Keeper::Renovar([&result](bool ok) { result = ok; });
    EXPECT_TRUE(RunRenewal());
    return result;
  }

  // Declared before the world, so it is destroyed after it: the client side goes while the server
  // is still up.
  loopback::LoopbackServer server{{.tls = true}};
  test::TestWorld world;
};

TEST_F(KemuSessionKeeperTest, ConcurrentRenewalsShareOneLoginAndHearItAfterTheSave) {
  SignedIn();
  std::vector<std::string> heard;
  // Each callback reads the stored token at the moment it is called. Hearing "first 1
  // fresh-token-c0d9" therefore proves the save came before the callbacks; an earlier call would
  // have recorded the old token.
  Keeper::Renovar([&heard](bool ok) { heard.push_back("first " + std::to_string(ok) + " " + *Store::TryGetValidToken()); });
  Keeper::Renovar([&heard](bool ok) { heard.push_back("second " + std::to_string(ok) + " " + *Store::TryGetValidToken()); });
  EXPECT_TRUE(Keeper::renovando());
  ASSERT_NE(Keeper::Instance(), nullptr) << "the keeper was made to run it";
  ASSERT_TRUE(RunRenewal());

  EXPECT_EQ(logins(), 1U);
  EXPECT_EQ(heard, (std::vector<std::string>{std::string("first 1 ") + kFreshToken, std::string("second 1 ") + kFreshToken}));
  EXPECT_EQ(Store::IdJugador(), 7);
  EXPECT_EQ(Store::Nombre(), "Ana M.") << "the answer's player";
  // The lifetime is the answer's, counted from the save, and not what was left of the old
  // session's 600 seconds.
  EXPECT_EQ(Store::SegundosParaExpirar(), 86400);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_NE(requests[0].body.find(kPassword), std::string::npos) << "the remembered credentials were sent";

  EXPECT_EQ(Renew(), true) << "a later renewal runs a login of its own";
  EXPECT_EQ(logins(), 2U);
}

TEST_F(KemuSessionKeeperTest, WithoutConsentOrCredentialsTheCallbackHearsFalseAtOnce) {
  SignedIn();
  // A refusal and a question never asked count the same. No frame is run before the checks, so the
  // callback must have been called inside Renovar itself.
  for (const auto estado : {EstadoConsentimiento::Rechazo, EstadoConsentimiento::SinPreguntar}) {
    KemuCredentialVault::SetConsentimiento(estado);
    std::optional<bool> result;
    Keeper::Renovar([&result](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_FALSE(Keeper::renovando());
  }
  KemuCredentialVault::SetConsentimiento(EstadoConsentimiento::Acepto);
  KemuCredentialVault::Olvidar();
  EXPECT_EQ(Renew(), false) << "consent without credentials";
  // None of the three attempts reached the server, and the session was left as it was.
  EXPECT_EQ(logins(), 0U);
  EXPECT_EQ(Store::TryGetValidToken(), kOldToken);
}

TEST_F(KemuSessionKeeperTest, RefusedCredentialsAreForgottenAndTheSessionKept) {
  SignedIn();
  // Only this status speaks about the credentials themselves. The failures in the next test leave
  // the vault alone, so a later renewal can still use it.
  Answer(401, R"({"error":"credenciales"})");
  EXPECT_EQ(Renew(), false);
  EXPECT_TRUE(secrets().entries().find(KemuCredentialVault::PasswordKey) == secrets().entries().end());
  EXPECT_FALSE(secrets().entries().contains(KemuCredentialVault::EmailKey));
  EXPECT_EQ(Store::TryGetValidToken(), kOldToken) << "the session stays to its expiry";
}

TEST_F(KemuSessionKeeperTest, AFailedRenewalKeepsSessionAndCredentials) {
  SignedIn();
  // A server error, a body that does not parse, and valid JSON without a token. The test signs in
  // once, so each round also shows that the round before left the session and the credentials
  // usable.
  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{{500, "{}"}, {200, "{not json"}, {200, "{}"}}) {
    SCOPED_TRACE(std::to_string(status) + " " + body);
    Answer(status, body);
    EXPECT_EQ(Renew(), false);
    EXPECT_EQ(Store::TryGetValidToken(), kOldToken);
    EXPECT_TRUE(secrets().entries().contains(KemuCredentialVault::PasswordKey));
  }
}

TEST_F(KemuSessionKeeperTest, ARenewalStoresOnlyIntoTheSameAccount) {
  // The session is player 7 with kEmail in each row; the remembered e-mail and the answer's player
  // vary. Either one is enough to refuse: the third row fails on the e-mail although the answer is
  // for player 7, the fourth on id 8 although the e-mail matches. Leaving the player out is
  // accepted, but a player without an id is not.
  const struct {
    const char* name;
    const char* vaultEmail;
    std::string jugador;
    bool stored;
  } cases[] = {
      {"same account, e-mail in other case", "ANA@Example.ORG", kAna, true},
      {"no player in the answer keeps the stored one", kEmail, "", true},
      {"remembered e-mail of another account", "otra@example.org", kAna, false},
      {"answer for another player", kEmail, R"({"idJugador":8,"nombre":"Eva","email":"ana@example.org"})", false},
      {"answer whose player has no id", kEmail, R"({"nombre":"Ana","email":"ana@example.org"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Signing in again puts the old token back, since a row that stored its renewal left the fresh
    // one behind.
    SignedIn(600, c.vaultEmail);
    Answer(200, LoginAnswer(c.jugador));
    // Made anew for each row, so the warning count below belongs to this row alone.
    engine::LogCapture log;
    EXPECT_EQ(Renew(), c.stored);
    EXPECT_EQ(Store::TryGetValidToken(), c.stored ? kFreshToken : kOldToken);
    EXPECT_EQ(Store::IdJugador(), 7);
    EXPECT_EQ(Store::Email(), kEmail);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "[KemuSessionKeeper] La renovacion no se guarda"), c.stored ? 0 : 1);
    EXPECT_FALSE(log.contains(c.vaultEmail)) << "no account data in the log";
    EXPECT_FALSE(log.contains(kFreshToken));
  }
}

TEST_F(KemuSessionKeeperTest, ARenewalAfterLogoutSignsNobodyIn) {
  SignedIn();
  // Logout leaves the remembered credentials, so the login can still run. With no stored session
  // left to match, its answer has nowhere to go.
  Store::ClearSession();
  EXPECT_EQ(Renew(), false);
  EXPECT_FALSE(Store::HasStoredSession());
  EXPECT_EQ(logins(), 1U) << "the login ran, its session was refused";
}

TEST_F(KemuSessionKeeperTest, ACallbackThatThrowsDoesNotStopTheOthers) {
  SignedIn();
  engine::LogCapture log;
  bool secondHeard = false;
  // The exception has to be caught around each callback: it would otherwise leave the frame and
  // the second caller would never hear its true.
  Keeper::Renovar([](bool) { throw std::runtime_error("listener broke"); });
  Keeper::Renovar([&secondHeard](bool ok) { secondHeard = ok; });
  ASSERT_TRUE(RunRenewal());
  EXPECT_TRUE(secondHeard);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "listener broke"), 1);
}

TEST_F(KemuSessionKeeperTest, AKeeperDestroyedMidRenewalLeavesNoRenewalRunning) {
  SignedIn();
  // A stalled reply keeps the renewal open. Waiting for the request below makes sure the keeper is
  // destroyed with a login already sent, not before it started.
  server.Reply("POST", kLoginPath, {.fault = loopback::LoopbackFault::Stall});
  bool heard = false;
  Keeper::Renovar([&heard](bool) { heard = true; });
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
  world.engine().Destroy(&Keeper::Instance()->gameObject());
  world.Step();
  EXPECT_FALSE(Keeper::renovando());
  // Waiting callers are dropped without a call, not told false.
  EXPECT_FALSE(heard) << "its callers go with the engine";
  EXPECT_TRUE(server.WaitForHangUps(1, std::chrono::seconds(10))) << "the login was aborted";

  Answer(200, LoginAnswer(kAna));
  EXPECT_EQ(Renew(), true) << "the next renewal starts afresh on a new keeper";
  EXPECT_EQ(Store::TryGetValidToken(), kFreshToken);
}

TEST_F(KemuSessionKeeperTest, AsegurarMakesOnePersistentKeeper) {
  Keeper& keeper = Keeper::Asegurar();
  EXPECT_EQ(&Keeper::Asegurar(), &keeper);
  EXPECT_EQ(keeper.gameObject().name(), "KemuSessionKeeper");
  ASSERT_NE(keeper.gameObject().scene(), nullptr);
  EXPECT_TRUE(keeper.gameObject().scene()->isPersistent());
  EXPECT_EQ(world.engine().FindObjectsOfType<KemuSessionKeeper>(true).size(), 1U);

  // The duplicate is already marked destroyed when AddComponent returns. The step then lets its
  // removal finish, which must not reset Instance() to null.
  EXPECT_TRUE(keeper.gameObject().AddComponent<KemuSessionKeeper>()->isDestroyed()) << "a second one goes";
  world.Step();
  EXPECT_EQ(Keeper::Instance(), &keeper) << "the first stays";
  EXPECT_EQ(world.engine().FindObjectsOfType<KemuSessionKeeper>(true).size(), 1U);
}

TEST_F(KemuSessionKeeperTest, TheStartCheckRenewsANearlyExpiredSession) {
  // The margin is 3600 seconds and the comparison is strict: 3599 left renews, 3600 does not. A
  // session with no time left is renewed too, not thrown away.
  const struct {
    const char* name;
    std::int32_t expira;
    std::size_t logins;
  } cases[] = {
      {"expired at once", 0, 1},
      {"one second inside the margin", 3599, 1},
      {"exactly the margin left", 3600, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The check belongs to a keeper's start, so each row needs a new keeper. The step completes
    // the removal before Arrancar makes the next one.
    if (Keeper* old = Keeper::Instance()) world.engine().Destroy(&old->gameObject());
    world.Step();
    SetWall(kStart);
    const std::size_t before = logins();
    SignedIn(c.expira);
    Keeper::Arrancar();
    world.Step();  // the keeper starts and checks
    EXPECT_TRUE(RunRenewal());
    EXPECT_EQ(logins() - before, c.logins);
  }
}

TEST_F(KemuSessionKeeperTest, FocusAndPauseRecordActivityOrCheckTheSession) {
  // A full day is well above the 3600-second margin, so the start check has nothing to renew.
  SignedIn(86400);
  Keeper::Asegurar();
  world.Step();  // the keeper starts: its check refreshes the activity
  EXPECT_EQ(logins(), 0U);

  SetWall(kStart + 100);
  world.engine().SetApplicationFocus(false);
  world.Step();
  EXPECT_EQ(engine::Prefs::GetString(Store::UltimaActividadKey), std::to_string(kStart + 100)) << "focus lost";
  SetWall(kStart + 200);
  // Invoked directly and checked without a step, so the stamp must be written inside the handler.
  world.engine().applicationPause.Invoke(true);
  EXPECT_EQ(engine::Prefs::GetString(Store::UltimaActividadKey), std::to_string(kStart + 200)) << "paused";

  // 86400 - 83000 leaves 3400 seconds, under the 3600 of the margin.
  SetWall(kStart + 83000);  // within the renewal margin
  world.engine().applicationPause.Invoke(false);
  EXPECT_TRUE(Keeper::renovando()) << "resumed: checked and renewing";
  ASSERT_TRUE(RunRenewal());
  EXPECT_EQ(Store::TryGetValidToken(), kFreshToken);

  // The fresh session has expired by now as well, so without the inactivity rule it would be
  // renewed. The idle time must be judged before the stamp is refreshed, or it would always come
  // out as zero.
  SetWall(kStart + 83000 + Store::InactividadMaximaSeg + 1);
  world.engine().SetApplicationFocus(true);
  world.Step();
  EXPECT_FALSE(Store::HasStoredSession()) << "focus gained after 30 idle days: cleared";
  EXPECT_EQ(logins(), 1U) << "and not renewed";
}

// After a scripted session no secret is in the log or in any file of the data
// folder: a session saved, renewed on start and cleared, a PIN verified, then
// a session kept without a secure store.
TEST_F(KemuSessionKeeperTest, NoTokenPasswordOrPinReachesTheLogOrTheDataFolder) {
  // A fixed device id, so that a random one cannot hold the PIN's digits.
  test::WriteFile(world.dataPath() + "/device_id", "0123456789abcdef0123456789abcdef");
  // Captures from before the sign-in, so the first save is covered as well.
  engine::LogCapture log;
  // Expires at once, which makes the keeper renew on start and brings the fresh token into play.
  SignedIn(0);
  KemuParentalControl::MarcarPinVerificado(kPin);
  Keeper::Arrancar();
  world.Step();
  ASSERT_TRUE(RunRenewal());
  ASSERT_EQ(Store::TryGetValidToken(), kFreshToken);
  Answer(401, "{}");
  EXPECT_EQ(Renew(), false);
  Store::ClearSession();
  // From here the token has to go into the preferences file, the case in which the folder scan
  // matters most.
  secrets().SetAvailable(false);
  Store::SaveSession(kFreshToken, 3600, 7, "Ana", kEmail);
  world.Step();

  // This array hides the fixture's secrets() for the rest of the test. The fixed clock helps the
  // scan: stamps such as 1800003600 and 1800086400 do not contain the PIN's digits.
  const char* const secrets[] = {kOldToken, kFreshToken, kPassword, kPin};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world.dataPath())) {
    if (!entry.is_regular_file()) continue;
    const std::string text = test::ReadFile(entry.path().string());
    for (const char* secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << entry.path();
  }
  for (const auto& line : log.lines()) {
    for (const char* secret : secrets)
      EXPECT_EQ(line.text.find(secret), std::string::npos) << secret << " in the log: " << line.text;
  }
}

}  // namespace
}  // namespace kemu
