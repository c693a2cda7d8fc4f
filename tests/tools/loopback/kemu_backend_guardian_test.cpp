// What a guardian's PIN guards in the backend model: the PIN check with its
// tries and lock-out (one count for every guarded route), the guardian's data,
// profile changes and the deletion of the account.

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/loopback/backend_model_fixture.h"

namespace kemu::loopback {
namespace {

using nlohmann::json;

std::string Pin(const std::string& pin) { return json{{"pin", pin}}.dump(); }

TEST_F(BackendModelTest, WrongPinsCountDownThenLockOutEveryGuardedRoute) {
  const std::string token = model_.IssueToken(minor_);
  // Five wrong tries answer 4, 3, 2, 1 and 0 left. The fifth is still a 401; the lock-out shows
  // from the request after it.
  for (int left = 4; left >= 0; --left) {
    const BackendAnswer wrong = Send("POST", "/auth/verificar-pin", Pin("0000"), token);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json()["intentosRestantes"], left);
  }
  // The right PIN is refused too while the lock-out runs. The clock has not moved since the fifth
  // try, so the full 900 seconds remain.
  const BackendAnswer locked = Send("POST", "/auth/verificar-pin", Pin(kPin), token);
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.json()["reintentarEnSegundos"], 900);
  // Both secrets are right here, so the 429 can only come from the tries spent on the other route.
  const json deletion = {{"password", kMinorPassword}, {"pin", kPin}};
  EXPECT_EQ(Send("DELETE", "/auth/mi-cuenta", deletion.dump(), token).status, 429);

  // After 899 of the 900 seconds one is left; one second more and the PIN is accepted, so the end
  // of the lock-out is exact.
  Advance(899);
  EXPECT_EQ(Send("POST", "/auth/verificar-pin", Pin(kPin), token).json()["reintentarEnSegundos"], 1);
  Advance(1);
  // The tries start afresh after this, which is why the wrong PIN below leaves 4 of them.
  const BackendAnswer verified = Send("POST", "/auth/verificar-pin", Pin(kPin), token);
  EXPECT_EQ(verified.status, 200);
  EXPECT_EQ(verified.json()["verificado"], true);
  // The tries are shared: a wrong PIN on another guarded route counts too.
  EXPECT_EQ(Send("PUT", "/auth/tutor", json{{"pinActual", "9999"}, {"nombre", "Marta B"}}.dump(), token)
                .json()["intentosRestantes"],
            4);
}

TEST_F(BackendModelTest, APlayerWithoutGuardianHasNoPinToCheckNorGuardianState) {
  const std::string token = model_.IssueToken(adult_);
  // The PIN is well formed, so the 404 comes from the lack of a guardian and not from the value
  // sent.
  EXPECT_EQ(Send("POST", "/auth/verificar-pin", Pin("1234"), token).status, 404);
  EXPECT_EQ(Send("GET", "/auth/tutor/estado", "", token).status, 404);
  EXPECT_EQ(Send("PUT", "/auth/tutor", json{{"pinActual", "1234"}, {"nombre", "Otro"}}.dump(), token).status, 404);
}

TEST_F(BackendModelTest, TheGuardiansDataAreReadAndChangedWithThePin) {
  const std::string token = model_.IssueToken(minor_);
  const json state = Send("GET", "/auth/tutor/estado", "", token).json();
  EXPECT_EQ(state["controlParental"], json::parse(R"({"tieneTutor":true,"nombreTutor":"Marta",
                                                      "emailTutor":"marta@familia.test","pinRequerido":true})"));

  // An empty PIN is treated as one not given. The whole body is compared, so the answer must not
  // hold a count of tries left.
  EXPECT_EQ(Send("PUT", "/auth/tutor", json{{"pinActual", ""}, {"nombre", "Marta B"}}.dump(), token).json(),
            json::parse(R"({"error":"Hace falta el PIN del adulto responsable.","requierePin":true})"));
  // The right PIN with nothing to change is a bad request, not an empty success.
  EXPECT_EQ(Send("PUT", "/auth/tutor", json{{"pinActual", kPin}}.dump(), token).status, 400);
  // The guardian may not take the player's own e-mail, and capitals do not make it another one.
  EXPECT_EQ(Send("PUT", "/auth/tutor", json{{"pinActual", kPin}, {"emailTutor", "LEO@kemu.test"}}.dump(), token).status,
            400);
  // The spaces around the name are dropped before it is stored. The new PIN holds at once: the old
  // one then gets a 401 and 7777 a 200.
  const BackendAnswer changed = Send(
      "PUT", "/auth/tutor", json{{"pinActual", kPin}, {"nombre", " Marta B "}, {"pinNuevo", "7777"}}.dump(), token);
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json()["controlParental"]["nombreTutor"], "Marta B");
  EXPECT_EQ(Send("POST", "/auth/verificar-pin", Pin(kPin), token).status, 401);
  EXPECT_EQ(Send("POST", "/auth/verificar-pin", Pin("7777"), token).status, 200);
}

TEST_F(BackendModelTest, AGuardedAccountIsDeletedWithItsPasswordAndPinAndItsTokensEnd) {
  const std::string token = model_.IssueToken(minor_);
  // An empty pin leaves the member out of the body altogether, to stand for a client that has not
  // asked for it yet.
  const auto deletion = [](const char* password, const char* pin) {
    json body = {{"password", password}};
    if (*pin != '\0') body["pin"] = pin;
    return body.dump();
  };
  const BackendAnswer wrongPassword = Send("DELETE", "/auth/mi-cuenta", deletion("Otra#2024", kPin), token);
  EXPECT_EQ(wrongPassword.status, 401);
  EXPECT_EQ(wrongPassword.body.find("intentosRestantes"), std::string::npos) << wrongPassword.body;
  EXPECT_EQ(Send("DELETE", "/auth/mi-cuenta", deletion(kMinorPassword, ""), token).json()["requierePin"], true);
  // Four tries left after the first wrong PIN: neither the wrong password nor the missing PIN
  // above used one up.
  EXPECT_EQ(Send("DELETE", "/auth/mi-cuenta", deletion(kMinorPassword, "1111"), token).json()["intentosRestantes"], 4);
  EXPECT_EQ(Send("DELETE", "/auth/mi-cuenta", deletion(kMinorPassword, kPin), token).status, 200);

  EXPECT_FALSE(model_.Player(minor_));
  // The clock has stood still since the token was issued, so this 401 comes from the end of the
  // account and not from the token's age.
  EXPECT_EQ(Send("GET", "/rutas", "", token).status, 401);
  EXPECT_EQ(Login("leo@kemu.test", kMinorPassword).status, 401);
}

TEST_F(BackendModelTest, AProfileChangeOfEmailNeedsThePasswordAndWaitsForConfirmation) {
  const std::string token = model_.IssueToken(adult_);
  model_.AddPlayer({.nombre = "Otra", .email = "otra@kemu.test", .password = kAdultPassword});
  // A change of name alone goes through without the password; the same request with an e-mail,
  // further down, is a 401.
  const BackendAnswer renamed = Send("PUT", "/auth/mi-cuenta", json{{"nombre", "Ana María"}}.dump(), token);
  EXPECT_EQ(renamed.json()["nombreActualizado"], true);
  EXPECT_EQ(renamed.json()["correoPendienteDeConfirmar"], false);
  EXPECT_EQ(model_.Player(adult_)->nombre, "Ana María");

  EXPECT_EQ(Send("PUT", "/auth/mi-cuenta", json{{"email", "nueva@kemu.test"}}.dump(), token).status, 401);
  EXPECT_EQ(Send("PUT", "/auth/mi-cuenta", json{{"email", "otra@kemu.test"}, {"passwordActual", kAdultPassword}}.dump(),
                 token)
                .status,
            409);
  // An object with no members is valid JSON but asks for no change, hence the 400.
  EXPECT_EQ(Send("PUT", "/auth/mi-cuenta", json::object().dump(), token).status, 400);
  const BackendAnswer moved = Send(
      "PUT", "/auth/mi-cuenta", json{{"email", "nueva@kemu.test"}, {"passwordActual", kAdultPassword}}.dump(), token);
  EXPECT_EQ(moved.json()["correoPendienteDeConfirmar"], true);
  // The new address is only kept aside in emailPendiente, and the account keeps its old one until
  // the change is confirmed.
  EXPECT_EQ(model_.Player(adult_)->email, "ana@kemu.test");
  EXPECT_EQ(model_.Player(adult_)->emailPendiente, "nueva@kemu.test");
}

}  // namespace
}  // namespace kemu::loopback
