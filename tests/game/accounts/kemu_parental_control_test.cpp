/*
 * Covers the guardian state and the verified PIN, from their texts to their storage and refresh.
 * The state is cached in the preferences together with the id of its player, while the PIN stays
 * in memory, tied to a player and a time limit. Establecer is the point where both meet: it stores
 * or removes the state and drops the PIN when no guardian is left. Refrescar fetches the state
 * from the server and ends in the same result. The tests use TestWorld for a fresh process and
 * ApiWorld where a server has to answer.
 */
#include "game/accounts/kemu_parental_control.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/localization_settings.h"
#include "game/core/ui_strings.h"
#include "tests/game/accounts/kemu_api_world.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using P = KemuParentalControl;

// The token is made from the id, so player 12 gets "tok-12", which the request header is compared
// with later.
void SignIn(std::int32_t idJugador) {
  KemuSessionStore::SaveSession("tok-" + std::to_string(idJugador), 3600, idJugador, "Nina", "nina@example.org");
}

ControlParentalDTO Tutor(bool tieneTutor, std::string nombre = "Ana") {
  return {.tieneTutor = tieneTutor, .nombreTutor = std::move(nombre), .emailTutor = "ana@example.org"};
}

TEST(KemuParentalControlTest, TextoBloqueoSaysSecondsBelowAMinuteThenRoundsMinutesUp) {
  test::TestWorld world;
  // Below 60 the seconds are shown, raised to at least 1. From 60 on minutes are rounded up: 61 /
  // 60 gives 2. INT32_MAX is 35791394 minutes and 7 seconds, so it gives 35791395; adding 59
  // before the division in 32 bits would overflow.
  const struct {
    std::int32_t segundos;
    const char* texto;
  } cases[] = {
      {0, "Demasiados intentos. Intenta de nuevo en 1 segundos."},
      {-5, "Demasiados intentos. Intenta de nuevo en 1 segundos."},
      {59, "Demasiados intentos. Intenta de nuevo en 59 segundos."},
      {60, "Demasiados intentos. Intenta de nuevo en 1 min."},
      {61, "Demasiados intentos. Intenta de nuevo en 2 min."},
      {900, "Demasiados intentos. Intenta de nuevo en 15 min."},
      {INT32_MAX, "Demasiados intentos. Intenta de nuevo en 35791395 min."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segundos);
    EXPECT_EQ(P::TextoBloqueo(c.segundos), c.texto);
  }
  // Changed after the Spanish cases, since the text follows the language in force at the time of
  // the call.
  LocalizationSettings::SetLanguage(DialogueLanguage::English);
  EXPECT_EQ(P::TextoBloqueo(61), "Too many tries. Try again in 2 min.");
}

TEST(KemuParentalControlTest, PinValidoTakesExactlyFourAsciiDigits) {
  // Entries such as " 123" and "12a4" are four bytes long and so fail on content, not length.
  // Arabic-Indic and full-width digits are digits to Unicode but several bytes each in UTF-8, and
  // they are refused.
  const struct {
    const char* pin;
    bool valido;
  } cases[] = {
      {"1234", true},      {"0000", true},   {"123", false},  {"12345", false},  {"", false},
      {" 123", false},     {"12 4", false},  {"12a4", false}, {"1234\n", false}, {"١٢٣٤", false},
      {"１２３４", false}, {"12３4", false}, {"-123", false}, {"+123", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pin);
    EXPECT_EQ(P::PinValido(c.pin), c.valido);
  }
  // The explicit length keeps the zero byte inside the view; as a plain C string the text would
  // end after "12" and fail for its length instead. The literal is split because "\04" would be
  // read as a single octal escape.
  EXPECT_FALSE(
      P::PinValido(std::string_view("12\0"
                                    "4",
                                    4)));
}

TEST(KemuParentalControlTest, TextsComeFromTheTableWithTheBuiltInSpanishAsFallback) {
  test::TestWorld world;
  EXPECT_EQ(P::T("no.existe", "respaldo"), "respaldo");
  EXPECT_EQ(KemuApiClient::ParentalT("no.existe", "respaldo"), "respaldo");
  // The table's Spanish is the built-in text, so the table changes nothing
  // for a Spanish player and only adds the translations.
  const struct {
    const char* key;
    const char* respaldo;
  } fallbacks[] = {
      {"api.pendiente_tutor", "Tu cuenta está esperando la autorización de tu adulto responsable."},
      {"api.registro_pendiente",
       "Tu cuenta se creó. Tu adulto responsable debe autorizarla desde el correo que le enviamos."},
      {"registro.err_edad_minima", "La edad mínima para usar KeMu es de {0} años."},
      {"registro.err_requiere_tutor", "Para tu edad necesitamos los datos de un adulto responsable."},
      {"parental.err_pin_incorrecto_ultimo", "PIN incorrecto."},
      {"parental.err_requiere_pin",
       "Hace falta el PIN del adulto responsable. Cierra esta ventana y vuelve a intentarlo."},
      {"parental.err_pin_bloqueado_seg", "Demasiados intentos. Intenta de nuevo en {0} segundos."},
      {"parental.err_pin_bloqueado", "Demasiados intentos. Intenta de nuevo en {0} min."},
      {"api.cp_estado_fallo", "No se pudo consultar el control parental."},
      {"api.cp_guardar_fallo", "No se pudieron guardar los cambios del adulto responsable."},
      {"api.cp_reenviar_fallo", "No se pudo reenviar el correo. Intenta de nuevo."},
  };
  for (const auto& f : fallbacks) {
    SCOPED_TRACE(f.key);
    // "otro" is passed as the fallback on purpose: a match can then come just from the table, and
    // a missing key would show up.
    EXPECT_EQ(P::T(f.key, "otro"), f.respaldo);
    EXPECT_NE(UIStrings::Get(f.key, DialogueLanguage::English), f.respaldo) << "translated";
  }
  LocalizationSettings::SetLanguage(DialogueLanguage::German);
  EXPECT_EQ(P::T("parental.err_pin_incorrecto_ultimo", "PIN incorrecto."), "Falsche PIN.");
}

TEST(KemuParentalControlTest, AVerifiedPinLastsThreeHundredRealSecondsForItsPlayerOnly) {
  test::TestWorld world;
  SignIn(12);
  EXPECT_FALSE(P::PinVigente());
  P::MarcarPinVerificado("4817");
  // 299 seconds is still inside the limit and one more reaches 300, where the PIN is gone, so the
  // limit itself is excluded.
  world.clock().Advance(299);
  EXPECT_TRUE(P::PinVigente());
  EXPECT_EQ(P::PinActual(), "4817");
  world.clock().Advance(1);
  EXPECT_FALSE(P::PinVigente()) << "at 300 s it has expired";
  EXPECT_EQ(P::PinActual(), "");

  P::MarcarPinVerificado("4817");
  // Signing in as 15 neither clears nor renews the PIN by an explicit call; it stops counting
  // because it was verified for another player.
  SignIn(15);
  EXPECT_FALSE(P::PinVigente()) << "verified for player 12";
  EXPECT_EQ(P::PinActual(), "");

  P::MarcarPinVerificado("1111");
  ASSERT_TRUE(P::PinVigente());
  // Gives the file some parental state to hold. Finding that key first makes the missing PIN
  // meaningful, as an empty file would pass the search too.
  P::Establecer(Tutor(true), 15);
  ASSERT_TRUE(engine::Prefs::Save());
  const std::string stored = test::ReadFile(world.dataPath() + "/prefs.json");
  ASSERT_NE(stored.find(P::KeyEstado), std::string::npos);
  EXPECT_EQ(stored.find("1111"), std::string::npos) << "the PIN lives in memory only";
  P::OlvidarPin();
  EXPECT_FALSE(P::PinVigente());
}

TEST(KemuParentalControlTest, EstablecerWithoutGuardianOrWithoutStateForgetsThePin) {
  test::TestWorld world;
  SignIn(12);
  P::MarcarPinVerificado("4817");
  P::Establecer(Tutor(true), 12);
  EXPECT_TRUE(P::PinVigente()) << "a guardian keeps the PIN";
  P::Establecer(Tutor(false, ""), 12);
  EXPECT_FALSE(P::PinVigente());
  EXPECT_FALSE(P::TieneTutor());
  EXPECT_TRUE(engine::Prefs::HasKey(P::KeyEstado)) << "the empty state is a state";

  P::MarcarPinVerificado("4817");
  // No state removes both keys, unlike the state without a guardian above, which stays stored.
  // Limpiar below ends the same way.
  P::Establecer(std::nullopt, 12);
  EXPECT_FALSE(P::PinVigente());
  EXPECT_FALSE(engine::Prefs::HasKey(P::KeyEstado));
  EXPECT_FALSE(engine::Prefs::HasKey(P::KeyEstadoJugador));

  P::Establecer(Tutor(true), 12);
  P::MarcarPinVerificado("4817");
  P::Limpiar();
  EXPECT_FALSE(P::TieneTutor());
  EXPECT_FALSE(P::PinVigente());
  EXPECT_FALSE(engine::Prefs::HasKey(P::KeyEstado));
}

// A shared phone: the cached state belongs to the player it was stored for.
TEST(KemuParentalControlTest, TheCacheOfOnePlayerIsIgnoredForAnotherAfterARestart) {
  test::TempFolder device;
  {
    // Worlds built one after another on the same folder act as restarts of one device. Each block
    // closes its world before the next one opens.
    test::TestWorld first({.dataPath = device.path()});
    SignIn(12);
    P::Establecer(Tutor(true), 12);
    ASSERT_TRUE(P::TieneTutor());
    EXPECT_EQ(engine::Prefs::GetInt(P::KeyEstadoJugador), 12);
  }
  {
    test::TestWorld sameOwner({.dataPath = device.path()});
    EXPECT_TRUE(P::TieneTutor()) << "read back from the store";
    EXPECT_EQ(P::TutorNombre(), "Ana");
    EXPECT_EQ(P::TutorEmail(), "ana@example.org");
    // This session is stored in the folder and is still there in the next block, where the player
    // must be 15 while the cached state belongs to 12.
    SignIn(15);
    EXPECT_TRUE(P::TieneTutor()) << "loaded once per process; sign-in sets the new state itself";
  }
  {
    test::TestWorld otherPlayer({.dataPath = device.path()});
    EXPECT_EQ(KemuSessionStore::IdJugador(), 15);
    EXPECT_FALSE(P::TieneTutor());
    EXPECT_EQ(P::TutorNombre(), "");
    EXPECT_EQ(P::TutorEmail(), "");
    // Makes 15 the owner of the stored state, which the last block relies on.
    P::Establecer(Tutor(true, "Luis"), 15);
    EXPECT_EQ(P::TutorNombre(), "Luis");
  }
  {
    test::TestWorld unreadable({.dataPath = device.path()});
    // Replaced before the first read, because the state is loaded once per process. Owner and
    // session are both 15 here, so the false comes from the cut-off JSON and not from a different
    // player.
    engine::Prefs::SetString(P::KeyEstado, "{\"tieneTutor\":tr");
    EXPECT_FALSE(P::TieneTutor()) << "an unreadable cache is no state";
  }
}

class KemuParentalControlRefrescarTest : public ::testing::Test {
 protected:
  // Runs Refrescar to its end; what it reported, none if it never did.
  std::optional<bool> Refrescar() {
    std::optional<bool> reported;
    api.host->StartRoutine(P::Refrescar([&](bool ok) { reported = ok; }));
    // The result is dropped because a run that does not report leaves the optional empty, which
    // the comparisons in the tests reject.
    api.FramesUntil([&] { return reported.has_value(); });
    return reported;
  }
  // A later call takes the place of an earlier one, which is how the tests change the server's
  // answer between runs.
  void Answer(loopback::LoopbackReply reply) { api.server.Reply("GET", "/api/auth/tutor/estado", std::move(reply)); }

  test::ApiWorld api;
};

TEST_F(KemuParentalControlRefrescarTest, ASuccessStoresTheStateForThePlayer) {
  SignIn(12);
  Answer({.body = R"({"controlParental":{"tieneTutor":true,"nombreTutor":"Ana","emailTutor":"ana@example.org"}})"});
  EXPECT_EQ(Refrescar(), std::optional<bool>(true));
  EXPECT_TRUE(P::TieneTutor());
  EXPECT_EQ(P::TutorNombre(), "Ana");
  EXPECT_EQ(engine::Prefs::GetInt(P::KeyEstadoJugador), 12);
  ASSERT_EQ(api.server.requests().size(), 1u);
  EXPECT_EQ(api.server.requests()[0].header("Authorization"), "Bearer tok-12");

  // A player without guardian is answered 404: an empty state, the PIN forgotten.
  P::MarcarPinVerificado("4817");
  // 404 is reported as success here, unlike the statuses in the next test, and therefore replaces
  // the cached state.
  Answer({.status = 404});
  EXPECT_EQ(Refrescar(), std::optional<bool>(true));
  EXPECT_FALSE(P::TieneTutor());
  EXPECT_FALSE(P::PinVigente());
  EXPECT_TRUE(engine::Prefs::HasKey(P::KeyEstado));
}

TEST_F(KemuParentalControlRefrescarTest, AFailureKeepsTheStateAndNoSessionSendsNothing) {
  SignIn(12);
  P::Establecer(Tutor(true), 12);
  P::MarcarPinVerificado("4817");
  // The refused session, 401, is treated like the other two: neither the state nor the PIN is lost
  // to it.
  for (const int status : {500, 401, 429}) {
    SCOPED_TRACE(status);
    Answer({.status = status});
    EXPECT_EQ(Refrescar(), std::optional<bool>(false));
    EXPECT_TRUE(P::TieneTutor());
    EXPECT_EQ(P::TutorNombre(), "Ana");
    EXPECT_TRUE(P::PinVigente());
  }

  const std::size_t sent = api.server.requests().size();
  KemuSessionStore::ClearSession();
  std::optional<bool> reported;
  api.host->StartRoutine(P::Refrescar([&](bool ok) { reported = ok; }));
  // No frame has run yet, so the callback was called from within StartRoutine.
  EXPECT_EQ(reported, std::optional<bool>(false)) << "at once";
  // One frame gives a late request the chance to appear before the count is compared.
  api.Frame();
  EXPECT_EQ(api.server.requests().size(), sent);

  api.host->StartRoutine(P::Refrescar({}));  // no listener is no failure
}

}  // namespace
}  // namespace kemu
