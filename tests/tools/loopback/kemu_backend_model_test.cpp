// The backend model over real HTTP, read with the game's own wire records:
// logins and their tokens, registration by age, the building list and the
// best score per building.

#include "tools/loopback/kemu_backend_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/json_record.h"
#include "game/accounts/kemu_api_records.h"
#include "tests/tools/loopback/backend_model_fixture.h"

namespace kemu::loopback {
namespace {

using nlohmann::json;

// Parses the body with the game's own reader, so a test fails when the model's answer does not fit
// the record the game expects. A failed parse is reported without stopping the test, and a default
// record is returned so that the caller still has a value to look at.
template <typename Record>
Record Read(const BackendAnswer& answer) {
  const engine::JsonRecordParse<Record> parse = engine::ParseJsonRecord<Record>(answer.body);
  EXPECT_TRUE(parse.ok() && parse.record) << parse.error << ": " << answer.body;
  return parse.record.value_or(Record{});
}

std::string Progress(int idEdificio, int puntaje, int tiempo = 30) {
  return json{{"idEdificio", idEdificio}, {"puntaje", puntaje}, {"completado", true}, {"tiempoEmpleado", tiempo}}
      .dump();
}

TEST_F(BackendModelTest, LoginGivesATokenThatOpensTheProtectedRoutesForItsLifetime) {
  const BackendAnswer answer = Login("ANA@kemu.test", kAdultPassword);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.contentType, "application/json");
  const LoginResponse login = Read<LoginResponse>(answer);
  EXPECT_EQ(login.token.size(), 64u);
  EXPECT_EQ(login.expiraEnSegundos, 3600);
  // Stops the test here, because the lines below read through both optionals.
  ASSERT_TRUE(login.jugador && login.controlParental);
  EXPECT_EQ(login.jugador->idJugador, adult_);
  EXPECT_EQ(login.jugador->nombre, "Ana");
  EXPECT_EQ(login.jugador->email, "ana@kemu.test");
  EXPECT_FALSE(login.controlParental->tieneTutor);
  // A second login gives another token and does not end the first, which is the one used from here
  // on.
  EXPECT_NE(Read<LoginResponse>(Login("ana@kemu.test", kAdultPassword)).token, login.token);

  EXPECT_EQ(Send("GET", "/rutas", "", login.token).status, 200);
  // The token lasts 3600 seconds from the login: it is good at 3599 and refused at 3600. The
  // request made at 3599 does not renew it, or the last one would pass.
  Advance(3599);
  EXPECT_EQ(Send("GET", "/rutas", "", login.token).status, 200);
  Advance(1);
  EXPECT_EQ(Send("GET", "/rutas", "", login.token).status, 401);
}

TEST_F(BackendModelTest, EveryProtectedRouteRefusesAMissingOrUnknownToken) {
  const std::pair<const char*, const char*> routes[] = {
      {"GET", "/rutas"},
      {"GET", "/edificios"},
      {"GET", "/progreso-minijuego"},
      {"PUT", "/progreso-minijuego"},
      {"POST", "/auth/verificar-pin"},
      {"DELETE", "/auth/mi-cuenta"},
      {"PUT", "/auth/mi-cuenta"},
      {"GET", "/auth/tutor/estado"},
      {"PUT", "/auth/tutor"},
  };
  for (const auto& [method, path] : routes) {
    SCOPED_TRACE(std::string(method) + " " + path);
    // The token is checked before the body: the POST and PUT routes get no valid body here and
    // still answer 401, not 400.
    EXPECT_EQ(Send(method, path).status, 401);
    EXPECT_EQ(Send(method, path, "{}", "not-a-token").status, 401);
  }
}

TEST_F(BackendModelTest, LoginRefusesWrongPasswordsAndLocksOutAfterFiveInARow) {
  // An address without an account gets the same status as a wrong password.
  EXPECT_EQ(Login("nadie@kemu.test", kAdultPassword).status, 401);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Login("ana@kemu.test", "Wrong#123").status, 401) << i;
  // The fifth wrong password was still a 401. The lock-out meets the sixth login, which is refused
  // although its password is right.
  const BackendAnswer locked = Login("ana@kemu.test", kAdultPassword);
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.json().value("reintentarEnSegundos", 0), 900);
  Advance(900);
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 200);
  // A success starts the count again.
  for (int i = 0; i < 4; ++i) Login("ana@kemu.test", "Wrong#123");
  // Four failures are one short of the five that lock the account, so the right password still
  // works.
  EXPECT_EQ(Login("ana@kemu.test", kAdultPassword).status, 200);
  EXPECT_EQ(Login("ana@kemu.test", "Wrong#123").status, 401);
}

TEST_F(BackendModelTest, AMinorAwaitingTheGuardianGetsAMaskedGuardianEmailUntilConfirmed) {
  const int pending = model_.AddPlayer({.nombre = "Eva",
                                        .email = "eva@kemu.test",
                                        .password = kMinorPassword,
                                        .tutor = BackendGuardian{"Rosa", "rosa@familia.test", kPin},
                                        .pendienteTutor = true});
  // The password is right, so the 403 is due only to the guardian who has not confirmed yet.
  const BackendAnswer answer = Login("eva@kemu.test", kMinorPassword);
  EXPECT_EQ(answer.status, 403);
  const ErrorServidorDTO error = Read<ErrorServidorDTO>(answer);
  EXPECT_TRUE(error.pendienteTutor);
  // The mask keeps the first letter and the domain, with three stars whatever the length: rosa
  // becomes r***.
  EXPECT_EQ(error.emailTutor, "r***@familia.test");
  // The password is checked before the pending state, so a wrong one gets a plain 401 even though
  // the account is waiting.
  EXPECT_EQ(Login("eva@kemu.test", "Wrong#123").status, 401);

  model_.ConfirmGuardian(pending);
  const BackendAnswer confirmed = Login("eva@kemu.test", kMinorPassword);
  ASSERT_EQ(confirmed.status, 200);
  const LoginResponse login = Read<LoginResponse>(confirmed);
  ASSERT_TRUE(login.controlParental);
  EXPECT_TRUE(login.controlParental->tieneTutor);
  EXPECT_TRUE(login.controlParental->pinRequerido);
  EXPECT_EQ(login.controlParental->nombreTutor, "Rosa");
}

TEST_F(BackendModelTest, RegistrationDependsOnAgeAndTheRulesOfEachField) {
  // The model's clock reads 2023-11-14.
  const json tutor = {{"nombre", "Marta"}, {"emailTutor", "marta@familia.test"}, {"pin", "1234"}};
  // The common members are written over those in extra, so extra can add a guardian but not
  // replace the name or the password. Both of those are acceptable, which leaves each row to be
  // judged by what it names.
  const auto registration = [](const char* email, const char* born, json extra = json::object()) {
    extra.update({{"nombre", "Nuevo"}, {"email", email}, {"password", "Nueva#2024"}, {"fechaNacimiento", born}});
    return extra.dump();
  };
  struct Case {
    const char* what;
    std::string body;
    int status;
    json expected;  // members the answer must hold
  };
  const Case cases[] = {
      {"an adult", registration("adulto@kemu.test", "2005-11-14"), 201, json::object()},
      {"a minor without guardian",
       registration("menor@kemu.test", "2005-11-15"),
       400,
       {{"requiereTutor", true}, {"edadMinima", 18}}},
      {"a child below the youngest age",
       registration("nino@kemu.test", "2018-01-01", {{"tutor", tutor}}),
       400,
       {{"edadMinimaAbsoluta", 6}}},
      {"a minor with guardian",
       registration("menor@kemu.test", "2012-03-04", {{"tutor", tutor}}),
       201,
       {{"emailTutor", "m***@familia.test"}}},
      {"an e-mail taken", registration("ANA@kemu.test", "1990-01-01"), 409, json::object()},
      {"a date that does not exist", registration("x@kemu.test", "2001-02-29"), 422, json::object()},
      {"a date after today", registration("x@kemu.test", "2023-11-15"), 422, json::object()},
      {"a weak password",
       json{{"nombre", "N"}, {"email", "x@kemu.test"}, {"password", "corta"}, {"fechaNacimiento", "1990-01-01"}}.dump(),
       422, json::object()},
      {"a guardian with the player's e-mail",
       registration("x@kemu.test", "2012-03-04",
                    {{"tutor", {{"nombre", "Ma"}, {"emailTutor", "X@kemu.test"}, {"pin", "1234"}}}}),
       422, json::object()},
      {"a PIN of three digits",
       registration("x@kemu.test", "2012-03-04",
                    {{"tutor", {{"nombre", "Ma"}, {"emailTutor", "m@f.test"}, {"pin", "123"}}}}),
       422, json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BackendAnswer answer = Send("POST", "/auth/registro", c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    // An empty expected object gives no turns of this loop, so those rows check the status alone.
    for (const auto& [name, value] : c.expected.items()) EXPECT_EQ(answer.json()[name], value) << name;
  }
  const LoginResponse adult = Read<LoginResponse>(Login("adulto@kemu.test", "Nueva#2024"));
  EXPECT_FALSE(adult.token.empty());
  // The view shows what was stored by the one accepted row for this address, which the login below
  // cannot do because it is refused.
  const std::optional<BackendPlayerView> minor = model_.PlayerByEmail("menor@kemu.test");
  ASSERT_TRUE(minor);
  EXPECT_TRUE(minor->pendienteTutor);
  EXPECT_EQ(minor->nombreTutor, "Marta");
  EXPECT_EQ(Login("menor@kemu.test", "Nueva#2024").status, 403);
}

TEST_F(BackendModelTest, ProgressKeepsTheBestScorePerBuildingAndAnswersTheirSum) {
  const int palacio = model_.AddBuilding("Palacio del Príncipe");
  const int catedral = model_.AddBuilding("Catedral de Mónaco");
  const std::string token = model_.IssueToken(adult_);
  // The 40 comes after the 50 and is accepted but does not lower it. With 25 for the other
  // building the sum is 50 + 25 = 75, not 40 + 25 or 50 + 40 + 25.
  for (const int score : {50, 40})
    EXPECT_EQ(Send("PUT", "/progreso-minijuego", Progress(palacio, score), token).status, 200);
  const BackendAnswer saved = Send("PUT", "/progreso-minijuego", Progress(catedral, 25), token);
  EXPECT_EQ(saved.json().value("puntajeAcumulado", 0), 75);
  // No building has the id 99, so a well-formed score for it is a 404, while the negative score
  // below is a 400.
  EXPECT_EQ(Send("PUT", "/progreso-minijuego", Progress(99, 10), token).status, 404);
  EXPECT_EQ(Send("PUT", "/progreso-minijuego", Progress(palacio, -1), token).status, 400);

  EXPECT_EQ(Read<ProgresoMinijuegoResponse>(Send("GET", "/progreso-minijuego", "", token)).puntajeAcumulado, 75);
  EXPECT_EQ(model_.BestScores(adult_), (std::map<int, int>{{palacio, 50}, {catedral, 25}}));
  EXPECT_EQ(model_.TotalScore(adult_), 75);
  EXPECT_EQ(model_.TotalScore(minor_), 0);
  // The login answer carries the same sum, so a client has it without asking for the progress.
  EXPECT_EQ(Read<LoginResponse>(Login("ana@kemu.test", kAdultPassword)).jugador->puntaje, 75);
}

TEST_F(BackendModelTest, ScoresSentAtOnceFromSeveralClientsKeepTheBest) {
  const int building = model_.AddBuilding("Fort Antoine");
  const std::string token = model_.IssueToken(adult_);
  std::vector<std::thread> senders;
  for (int score = 1; score <= 8; ++score)
    senders.emplace_back([&, score] {
      // Each thread has a client of its own, so the requests can overlap at the server instead of
      // queueing on client_.
      httplib::Client client(server_.origin());
      EXPECT_EQ(SendToBackend(client, "PUT", "/progreso-minijuego", Progress(building, score * 10), token).status, 200);
    });
  // All senders must be done before the scores are read, and before the locals they hold by
  // reference go away.
  for (std::thread& sender : senders) sender.join();
  // The scores 10 to 80 arrive in no fixed order. Comparing and storing must happen as one step in
  // the model, or a late lower score could overwrite the 80.
  EXPECT_EQ(model_.BestScores(adult_).at(building), 80);
  EXPECT_EQ(model_.RequestCount("PUT", "/progreso-minijuego"), 8);
}

TEST_F(BackendModelTest, SeedsThatCannotBeAreRefused) {
  // Differs from the seeded adult only in capitals, so it counts as the same address.
  EXPECT_THROW(model_.AddPlayer({.nombre = "Otra", .email = "ANA@kemu.test", .password = "x"}), std::invalid_argument);
  EXPECT_THROW(model_.AddPlayer({.nombre = "Otra", .email = "otra", .password = "x"}), std::invalid_argument);
  EXPECT_THROW(model_.AddPlayer({.nombre = "Otra",
                                 .email = "otra@kemu.test",
                                 .password = "x",
                                 .tutor = BackendGuardian{"Rosa", "rosa@familia.test", "12"}}),
               std::invalid_argument);
  // The refused seed with this address left no player behind.
  EXPECT_FALSE(model_.PlayerByEmail("otra@kemu.test"));
  const int building = model_.AddBuilding("Palacio del Príncipe");
  EXPECT_THROW(model_.AddBuilding("Otro", building), std::invalid_argument);
  // Without an id a building takes the number after the last one, and the refused seed above did
  // not use up a number.
  EXPECT_EQ(model_.AddBuilding("Otro"), building + 1);
}

TEST_F(BackendModelTest, TheBuildingListIsBareByDefault) {
  model_.AddBuilding("Palacio del Príncipe", 1);
  model_.AddBuilding("Fort Antoine", 4);
  // The ids 1 and 4 were chosen by the test and must come back as given, gap included. The JSON
  // comparison ignores the order of members but not that of the buildings.
  const BackendAnswer answer = Send("GET", "/edificios", "", model_.IssueToken(adult_));
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json(), json::parse(R"([{"idEdificio":1,"nombre":"Palacio del Príncipe"},
                                           {"idEdificio":4,"nombre":"Fort Antoine"}])"));
}

// The same fixture with a model that wraps its building list. The option has to be passed through
// the constructor, since the model is built before SetUp or the test body runs.
class WrappedListTest : public BackendModelTest {
 protected:
  WrappedListTest() : BackendModelTest({.wrapBuildingList = true}) {}
};

TEST_F(WrappedListTest, TheBuildingListIsWrappedInItemsWhenAsked) {
  model_.AddBuilding("Museo Oceanográfico", 3);
  const BackendAnswer answer = Send("GET", "/edificios", "", model_.IssueToken(adult_));
  // The entries have the same form as in the bare list, one level down under "items".
  EXPECT_EQ(answer.json(), json::parse(R"({"items":[{"idEdificio":3,"nombre":"Museo Oceanográfico"}]})"));
}

}  // namespace
}  // namespace kemu::loopback
