// The session in the preferences on a manual wall clock: expiry, the 30-day
// inactivity rule, logout's clearing order, and the token at rest in the
// secure store or, without one, scrambled with the device key.
#include "game/accounts/kemu_session_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/base64.h"
#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "engine/store/secure_store.h"
#include "game/accounts/kemu_credential_vault.h"
#include "game/accounts/kemu_parental_control.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using Store = KemuSessionStore;

constexpr std::int64_t kStart = 1800000000;  // wall seconds at the start of each test
constexpr std::int64_t kDay = 86400;
constexpr const char* kToken = "eyJhbGciOiJIUzI1NiJ9.kemu-token-7f3a";

class KemuSessionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWall(kStart); }

  void SetWall(std::int64_t seconds) {
    world.clock().SetWall(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
  }
  // Unchecked cast: it holds as long as TestWorld's engine uses the in-memory store.
  engine::MemorySecureStore& secrets() {
    return static_cast<engine::MemorySecureStore&>(world.engine().secureStore());
  }
  // Reads the file and not the preferences in memory, so a match proves that the store call saved
  // to disk by itself.
  std::string prefsFile() { return test::ReadFile(world.dataPath() + "/prefs.json"); }
  void Save(std::int32_t expiraEnSegundos = 3600, std::int32_t id = 7) {
    Store::SaveSession(kToken, expiraEnSegundos, id, "Ana", "ana@example.org");
  }

  test::TestWorld world;
};

TEST(KemuSessionStoreIdTest, IdJugadorIsTheStoredIdOrZero) {
  kemu::test::TestWorld world;
  EXPECT_EQ(KemuSessionStore::IdJugador(), 0) << "nobody signed in";
  // The id is kept as an integer. The text "42" under the same key is not converted, it reads as
  // 0.
  engine::Prefs::SetString(KemuSessionStore::IdJugadorKey, "42");
  EXPECT_EQ(KemuSessionStore::IdJugador(), 0) << "a value of another type is no id";
  // The key is spelt out here, so changing the constant's value fails this test; sessions already
  // on disk would lose their id.
  engine::Prefs::SetInt("kemu_session_id_jugador", 42);
  EXPECT_EQ(KemuSessionStore::IdJugador(), 42);
  ASSERT_TRUE(engine::Prefs::Save());

  // A second world on the same data folder plays the restart, which is why the save had to succeed
  // first.
  kemu::test::TestWorld restarted({.dataPath = world.dataPath()});
  EXPECT_EQ(KemuSessionStore::IdJugador(), 42) << "the id survives a restart";
}

TEST_F(KemuSessionStoreTest, SaveSessionWritesEveryKeyAndTheTokenIsValidUntilItsExpiry) {
  Save(100);
  // What is stored is the moment of expiry as decimal text, not the duration: 1800000000 + 100
  // gives "1800000100".
  EXPECT_EQ(engine::Prefs::GetString(Store::ExpiraKey), std::to_string(kStart + 100));
  EXPECT_EQ(engine::Prefs::GetString(Store::UltimaActividadKey), std::to_string(kStart));
  EXPECT_EQ(Store::IdJugador(), 7);
  EXPECT_EQ(Store::Nombre(), "Ana");
  EXPECT_EQ(Store::Email(), "ana@example.org");
  EXPECT_NE(prefsFile().find(Store::ExpiraKey), std::string::npos) << "saved to disk";

  // One second before the end the token is valid with 1 second left; at the stored second itself
  // it is not. Expiry only withholds the token, and nothing is deleted.
  SetWall(kStart + 99);
  EXPECT_EQ(Store::TryGetValidToken(), kToken);
  EXPECT_EQ(Store::SegundosParaExpirar(), 1);
  SetWall(kStart + 100);
  EXPECT_EQ(Store::TryGetValidToken(), std::nullopt) << "expired at its epoch";
  EXPECT_TRUE(Store::HasStoredSession()) << "an expired session is still stored";
  EXPECT_EQ(Store::SegundosParaExpirar(), 0);
}

TEST_F(KemuSessionStoreTest, ExpiryZeroGivesNoTokenAtOnce) {
  // Zero is a legal lifetime: the session is stored with an expiry equal to now, so it is there
  // but gives no token.
  Save(0);
  EXPECT_TRUE(Store::HasStoredSession());
  EXPECT_EQ(Store::TryGetValidToken(), std::nullopt);
  EXPECT_EQ(Store::SegundosParaExpirar(), 0);
}

TEST_F(KemuSessionStoreTest, UnparsableExpiryGivesNoTokenAndMinusOne) {
  // The two odd values lie at opposite ends. Compared with a renewal margin, no session looks far
  // from expiry and an unreadable one looks past it.
  EXPECT_EQ(Store::SegundosParaExpirar(), std::numeric_limits<std::int64_t>::max()) << "no session";
  // Parsing takes the whole text or nothing: 1800003600 would be valid, but not with a trailing
  // letter or a leading space. The last value has 20 digits and does not fit in 64 bits.
  for (const char* expira : {"", "abc", "1800003600x", " 1800003600", "99999999999999999999"}) {
    SCOPED_TRACE(expira);
    // Saving again restores a good session, so only the expiry written next is wrong.
    Save();
    engine::Prefs::SetString(Store::ExpiraKey, expira);
    EXPECT_EQ(Store::TryGetValidToken(), std::nullopt);
    EXPECT_EQ(Store::SegundosParaExpirar(), -1);
  }
}

TEST_F(KemuSessionStoreTest, InactivityClearsOnlyAfterThirtyDays) {
  // A lifetime of 100 days keeps expiry out of the way, so that inactivity alone decides.
  Save(100 * kDay);
  SetWall(kStart + Store::InactividadMaximaSeg);
  EXPECT_TRUE(Store::AplicarPoliticaInactividad()) << "exactly 30 days keeps the session";
  EXPECT_EQ(engine::Prefs::GetString(Store::UltimaActividadKey), std::to_string(kStart + Store::InactividadMaximaSeg))
      << "and refreshes the activity";

  // The call above moved the last activity to day 30, so day 60 plus one second is 30 days and one
  // second idle, not 60 days.
  SetWall(kStart + 2 * Store::InactividadMaximaSeg + 1);
  EXPECT_FALSE(Store::AplicarPoliticaInactividad()) << "one second more clears it";
  EXPECT_FALSE(Store::HasStoredSession());
  EXPECT_EQ(Store::IdJugador(), 0);
  // False means that a session was cleared just now. With none stored the answer is true, even
  // right after a clearing.
  EXPECT_TRUE(Store::AplicarPoliticaInactividad()) << "no session: nothing to stop";
}

TEST_F(KemuSessionStoreTest, MissingNonNumericOrZeroActivityCountsAsNow) {
  // "(missing)" is a mark for this loop and makes it delete the key; the others are written as
  // they stand. 0 and -5 do parse, but taken as times they would mean decades of idleness and
  // clear the session.
  for (const char* actividad : {"(missing)", "abc", "0", "-5", ""}) {
    SCOPED_TRACE(actividad);
    Save(100 * kDay);
    if (std::string(actividad) == "(missing)") {
      engine::Prefs::DeleteKey(Store::UltimaActividadKey);
    } else {
      engine::Prefs::SetString(Store::UltimaActividadKey, actividad);
    }
    // Three times the limit after the save. The session survives only because the bad stamp is
    // read as now, and the call then writes a good one.
    SetWall(kStart + 90 * kDay);
    EXPECT_TRUE(Store::AplicarPoliticaInactividad());
    EXPECT_EQ(engine::Prefs::GetString(Store::UltimaActividadKey), std::to_string(kStart + 90 * kDay));
    // Puts the clock back so that each value starts from the same moment.
    SetWall(kStart);
  }
}

TEST_F(KemuSessionStoreTest, TocarActividadWritesOnlyWithASession) {
  Store::TocarActividad();
  EXPECT_FALSE(engine::Prefs::HasKey(Store::UltimaActividadKey));
  Save();
  SetWall(kStart + 50);
  Store::TocarActividad();
  EXPECT_EQ(engine::Prefs::GetString(Store::UltimaActividadKey), std::to_string(kStart + 50));
}

TEST_F(KemuSessionStoreTest, EmptyTokenStoresNothing) {
  engine::LogCapture log;
  // An empty token stops the whole save, not just the token: the id is not written either, so no
  // half session is left.
  Store::SaveSession("", 3600, 7, "Ana", "ana@example.org");
  EXPECT_FALSE(Store::HasStoredSession());
  EXPECT_FALSE(engine::Prefs::HasKey(Store::IdJugadorKey));
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[KemuSessionStore] SaveSession sin token: no se guarda sesion."), 1);
}

TEST_F(KemuSessionStoreTest, ActualizarDatosJugadorKeepsWhatIsNotGiven) {
  Save();
  // An absent value leaves the stored one as it is. The two calls change one field each, and each
  // checks that the other field kept its value.
  Store::ActualizarDatosJugador(std::nullopt, "nueva@example.org");
  EXPECT_EQ(Store::Nombre(), "Ana");
  EXPECT_EQ(Store::Email(), "nueva@example.org");
  Store::ActualizarDatosJugador("Ana Maria", std::nullopt);
  EXPECT_EQ(Store::Nombre(), "Ana Maria");
  EXPECT_EQ(Store::Email(), "nueva@example.org");
  EXPECT_NE(prefsFile().find("Ana Maria"), std::string::npos) << "saved";
}

TEST_F(KemuSessionStoreTest, ClearSessionDeletesThisPlayersGuideAndLeavesOtherData) {
  Save(3600, 7);
  engine::Prefs::SetString("RM_GuiaActiva_u7", "centro|2027-01-15T08:00:00.0000000Z");
  engine::Prefs::SetString("RM_GuiaActiva_u8", "centro|2027-01-15T08:00:00.0000000Z");
  // Catches a wrong order in ClearSession. Once the id is deleted IdJugador() gives 0, so a guide
  // key built after that would end in u0: this entry would go and the one for u7 would stay.
  engine::Prefs::SetString("RM_GuiaActiva_u0", "centro|2027-01-15T08:00:00.0000000Z");
  engine::Prefs::SetInt("RM_Visited_u7_centro_B03", 1);
  ControlParentalDTO tutor;
  tutor.tieneTutor = true;
  tutor.nombreTutor = "Luis";
  KemuParentalControl::Establecer(tutor, 7);
  KemuCredentialVault::SetConsentimiento(EstadoConsentimiento::Acepto);
  ASSERT_TRUE(KemuCredentialVault::Guardar("ana@example.org", "pw-1234"));
  // Without this the check after logout would pass even if the token had never been in the secure
  // store.
  ASSERT_TRUE(secrets().entries().contains(Store::SecureTokenKey));

  Store::ClearSession();

  EXPECT_FALSE(engine::Prefs::HasKey("RM_GuiaActiva_u7")) << "the guide key was read before the id went";
  EXPECT_TRUE(engine::Prefs::HasKey("RM_GuiaActiva_u8")) << "another player's guide stays";
  EXPECT_TRUE(engine::Prefs::HasKey("RM_GuiaActiva_u0")) << "not the signed-out scope either";
  EXPECT_TRUE(engine::Prefs::HasKey("RM_Visited_u7_centro_B03")) << "progress stays";
  for (const char* key : {Store::TokenKey, Store::ExpiraKey, Store::IdJugadorKey, Store::NombreKey, Store::EmailKey,
                          Store::UltimaActividadKey}) {
    EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
  }
  EXPECT_FALSE(engine::Prefs::HasKey(KemuParentalControl::KeyEstado));
  EXPECT_FALSE(KemuParentalControl::TieneTutor());
  EXPECT_FALSE(secrets().entries().contains(Store::SecureTokenKey)) << "the token's secure entry goes too";
  EXPECT_EQ(KemuCredentialVault::Consentimiento(), EstadoConsentimiento::Acepto);
  EXPECT_TRUE(secrets().entries().contains(KemuCredentialVault::PasswordKey)) << "remembered credentials stay";
  // Looks at the file as well, since deletions left only in memory would bring the session back on
  // the next start.
  const std::string file = prefsFile();
  EXPECT_EQ(file.find(Store::IdJugadorKey), std::string::npos) << "saved to disk";
  EXPECT_EQ(file.find("RM_GuiaActiva_u7"), std::string::npos);
}

TEST_F(KemuSessionStoreTest, WithASecureStoreThePreferenceHoldsOnlyTheMarker) {
  Save();
  // The marker tells TryGetValidToken to fetch the token from the secure store instead of
  // unscrambling the preference.
  EXPECT_EQ(engine::Prefs::GetString(Store::TokenKey), Store::MarcaAlmacenSeguro);
  EXPECT_EQ(secrets().entries().at(Store::SecureTokenKey), kToken);
  EXPECT_TRUE(Store::HasStoredSession());
  EXPECT_EQ(Store::TryGetValidToken(), kToken);
  const std::string file = prefsFile();
  EXPECT_EQ(file.find(kToken), std::string::npos);
  // The scrambled form must be absent too, because Desofuscar turns it back into the token with
  // the device key.
  EXPECT_EQ(file.find(Store::Ofuscar(kToken)), std::string::npos);
}

TEST_F(KemuSessionStoreTest, WithoutASecureStoreTheTokenIsScrambled) {
  secrets().SetAvailable(false);
  engine::LogCapture log;
  Save();
  const std::string stored = engine::Prefs::GetString(Store::TokenKey);
  // Scrambling is repeatable on one device: the same token gives the same text, so the stored
  // value can be compared directly.
  EXPECT_EQ(stored, Store::Ofuscar(kToken));
  EXPECT_NE(stored, kToken);
  EXPECT_EQ(prefsFile().find(kToken), std::string::npos) << "not readable in the file";
  EXPECT_EQ(Store::TryGetValidToken(), kToken);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[KemuSessionStore]"), 0) << "a machine without one is no fault";
}

TEST_F(KemuSessionStoreTest, AFailedSecureSaveFallsBackToScramblingAndDropsTheOldEntry) {
  Save();  // an earlier session, in the secure store
  // The store is still available but refuses to save, which unlike a missing store is logged.
  secrets().SetFailure(engine::SecureStoreOp::Save, "keyring locked");
  engine::LogCapture log;
  Store::SaveSession("second-token-91", 3600, 7, "Ana", "ana@example.org");
  EXPECT_EQ(engine::Prefs::GetString(Store::TokenKey), Store::Ofuscar("second-token-91"));
  EXPECT_EQ(Store::TryGetValidToken(), "second-token-91");
  // The preference no longer points to the secure store, so an entry left there would be an unused
  // copy of the earlier token.
  EXPECT_FALSE(secrets().entries().contains(Store::SecureTokenKey)) << "the earlier token does not linger";
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "keyring locked"), 1);
  EXPECT_FALSE(log.contains("second-token-91"));
}

TEST_F(KemuSessionStoreTest, ASecureStoreThatFailsToReadGivesNoUsableToken) {
  Save();
  secrets().SetFailure(engine::SecureStoreOp::Load, "keyring locked");
  engine::LogCapture log;
  // A failed read withholds the token for this call only. The marker stays in the preference, so
  // the same session works again below without a new sign-in.
  EXPECT_EQ(Store::TryGetValidToken(), std::nullopt);
  EXPECT_TRUE(Store::HasStoredSession()) << "the session stays stored";
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "keyring locked"), 1);
  EXPECT_FALSE(log.contains(kToken));

  secrets().SetFailure(engine::SecureStoreOp::Load, "");
  EXPECT_EQ(Store::TryGetValidToken(), kToken) << "back once the store answers";
  // With the store unavailable the marker must not be taken for a scrambled token; the result is
  // no token.
  secrets().SetAvailable(false);
  EXPECT_EQ(Store::TryGetValidToken(), std::nullopt) << "the store gone";
}

TEST_F(KemuSessionStoreTest, ASecureEntryThatIsGoneGivesNoUsableToken) {
  Save();
  // Removes only the entry. The marker stays behind and points to nothing, which has to read as no
  // token.
  ASSERT_TRUE(secrets().Remove(Store::SecureTokenKey).ok);
  EXPECT_EQ(Store::TryGetValidToken(), std::nullopt);
}

TEST_F(KemuSessionStoreTest, AScrambledTokenFromBeforeStillReadsAndIsClearedWhenTheRemoveFails) {
  Save();
  // The secure store still holds kToken from the save, but the preference decides: it is not the
  // marker, so it is unscrambled and the entry is ignored.
  engine::Prefs::SetString(Store::TokenKey, Store::Ofuscar("older-token-12"));
  EXPECT_EQ(Store::TryGetValidToken(), "older-token-12");

  secrets().SetFailure(engine::SecureStoreOp::Remove, "keyring locked");
  engine::LogCapture log;
  Store::ClearSession();
  EXPECT_FALSE(Store::HasStoredSession()) << "logout goes on";
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "keyring locked"), 1);
}

TEST_F(KemuSessionStoreTest, MalformedScrambledTokenIsNoToken) {
  Save();
  // Four ways to break Base64: a length that is not a multiple of four, characters outside the
  // alphabet, data after the padding, and unused bits that are not zero. "QR==" would give the
  // same byte as "QQ==", the letter A, so only a strict decoder refuses it.
  for (const char* stored : {"abc", "####", "QQ=A", "QR=="}) {
    SCOPED_TRACE(stored);
    engine::Prefs::SetString(Store::TokenKey, stored);
    EXPECT_EQ(Store::TryGetValidToken(), std::nullopt);
    EXPECT_EQ(Store::Desofuscar(stored), std::nullopt);
  }
  engine::Prefs::SetString(Store::TokenKey, "");
  EXPECT_EQ(Store::TryGetValidToken(), std::nullopt) << "empty";
  EXPECT_EQ(Store::Ofuscar(""), "");
}

TEST_F(KemuSessionStoreTest, InvalidUtf8AfterUnscramblingBecomesReplacementCharacters) {
  const std::string key = Store::DeviceKey();
  ASSERT_FALSE(key.empty());
  // The literal is split because b is a hex digit and would be read as part of the escape before
  // it.
  std::string bytes = "a\xff" "b\xc3";
  // The same XOR with the repeating key scrambles and unscrambles, so the test can build a stored
  // value whose plain bytes are not valid UTF-8. 0xFF is never valid and 0xC3 needs a second byte
  // that is not there; each becomes one U+FFFD, the bytes EF BF BD.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
  const std::string stored = engine::EncodeBase64(bytes);
  EXPECT_EQ(Store::Desofuscar(stored), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  Save();
  engine::Prefs::SetString(Store::TokenKey, stored);
  EXPECT_EQ(Store::TryGetValidToken(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(KemuSessionStoreDeviceTest, ATokenScrambledOnAnotherDeviceReadsAsOtherText) {
  test::TempFolder data;
  // Both worlds get the same time, so the token is not withheld for having expired.
  const std::chrono::system_clock::time_point wall{std::chrono::seconds(kStart)};
  {
    // The first world ends with this block, before its device id is replaced in the folder.
    test::TestWorld first({.dataPath = data.path()});
    first.clock().SetWall(wall);
    // Puts the scrambled token in the preferences, the only form that depends on the device key.
    static_cast<engine::MemorySecureStore&>(first.engine().secureStore()).SetAvailable(false);
    KemuSessionStore::SaveSession(kToken, 3600, 7, "Ana", "ana@example.org");
    ASSERT_EQ(KemuSessionStore::TryGetValidToken(), kToken);
  }
  test::WriteFile(data / "device_id", "0123456789abcdef0123456789abcdef");
  test::TestWorld second({.dataPath = data.path()});
  second.clock().SetWall(wall);
  ASSERT_EQ(KemuSessionStore::DeviceKey(), "0123456789abcdef0123456789abcdef");
  // The scramble carries no checksum, so unscrambling with another key still gives text: the
  // Base64 is intact, and bytes that are not valid UTF-8 are replaced, not refused. A value here
  // therefore does not prove that it is the token once saved.
  const std::optional<std::string> token = KemuSessionStore::TryGetValidToken();
  ASSERT_TRUE(token.has_value()) << "returned as if valid";
  EXPECT_FALSE(token->empty());
  EXPECT_NE(*token, kToken);
}

}  // namespace
}  // namespace kemu
