/*
 * Drives the score upload as a whole: GuardarPuntajeMinijuego queues a score, a pass sends the
 * waiting entries by PUT, and a pass that leaves nothing behind reads the server's total by GET.
 * Sincronizar starts a pass, or has it repeated if one is already running. The tests script the
 * answers and then look at the stored queue, the recorded requests and the score system. Where
 * timing matters they wait for a request to reach the server before changing the player or adding
 * a score. A score leaves the queue once it is accepted or has been permanently refused eight
 * times.
 */
#include "game/accounts/kemu_progreso_sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/game_object.h"
#include "engine/store/preference_store.h"
#include "game/core/game_manager.h"
#include "tests/game/accounts/progreso_sync_fixture.h"

namespace kemu {
namespace {

using test::Edificio;
using test::kProgresoPath;
using loopback::LoopbackFault;
using loopback::LoopbackReply;

Cola Entries(std::vector<Pendiente> items) { return Cola{std::move(items)}; }

struct KemuProgresoSyncTest : test::ProgresoSyncFixture {
  // Uploads and the total share one path, so the helpers here and below tell them apart by method.
  void ServerTotal(int total) {
    server.Reply("GET", kProgresoPath,
                 {.status = 200, .body = R"({"puntajeAcumulado":)" + std::to_string(total) + "}",
                  .contentType = "application/json"});
  }
  std::size_t TotalReads() const { return Requests("GET", kProgresoPath).size(); }
};

TEST_F(KemuProgresoSyncTest, ACleanPassUploadsTheNewestFirstAndTakesTheServersTotal) {
  ServerTotal(340);
  // Local points make the difference visible: the server's 340 replaces them, where adding would
  // give 365.
  GameManager::Instance()->Score().AddPoints(25);
  // Building 4 stands last and is therefore the newest, so it goes out first. Its two earlier
  // failures do not hold it back.
  Queue(7, Entries({{3, 50, 12, 0}, {4, 20, 8, 2}}));
  KemuProgresoSync::Sincronizar();
  // True before a single frame has been settled, so the pass begins within the call.
  EXPECT_TRUE(KemuProgresoSync::Instancia()->sincronizando());
  Settle();
  EXPECT_FALSE(KemuProgresoSync::Instancia()->sincronizando());
  EXPECT_EQ(UploadedIds(), (std::vector<int>{4, 3}));
  const loopback::RecordedRequest first = Requests("PUT", kProgresoPath).front();
  EXPECT_EQ(first.header("Authorization"), "Bearer token-7");
  const auto body = nlohmann::json::parse(first.body);
  EXPECT_EQ(body.value("puntaje", -1), 20);
  EXPECT_EQ(body.value("tiempoEmpleado", -1), 8);
  EXPECT_EQ(body.value("completado", false), true);
  EXPECT_FALSE(engine::Prefs::HasKey(KemuProgresoCola::Clave(7))) << "the emptied queue's key is gone";
  EXPECT_TRUE(log.contains("[KemuProgresoSync] Puntaje guardado en el servidor: edificio 4 = 20"));
  ScoreSystem& score = GameManager::Instance()->Score();
  EXPECT_EQ(score.TotalScore(), 340);
  EXPECT_FALSE(score.UltimoCambioFueJugando()) << "the server's figure is no play";
}

TEST_F(KemuProgresoSyncTest, ScoresWaitOnlyForAUsableSession) {
  auto def = Edificio("catedral", 3);
  {
    SCOPED_TRACE("a session with player id 0 still queues, under the key ending in 0");
    SignIn(0);
    ScriptUploads({{.status = 503}});
    KemuProgresoSync::GuardarPuntajeMinijuego(def, 50, 10);
    Settle();
    EXPECT_EQ(Queue(0).items.size(), 1u);
  }
  {
    SCOPED_TRACE("an expired session queues nothing and sends nothing");
    SignIn(7, 60);
    // The session lasts 60 seconds and the clock moves 120, so a stored but expired session is
    // tested here, not a missing one.
    world->clock().Advance(120);
    const std::size_t before = server.requests().size();
    KemuProgresoSync::GuardarPuntajeMinijuego(def, 50, 10);
    KemuProgresoSync::Sincronizar();
    Settle();
    EXPECT_TRUE(Queue(7).items.empty());
    EXPECT_EQ(server.requests().size(), before);
  }
}

// A plain TEST, because the fixture comes with a session of its own. Not finding the object by
// name shows that the calls do not even create the component, and a null building is accepted as
// well.
TEST(KemuProgresoSyncNoSessionTest, WithoutASessionNothingIsMade) {
  test::TestWorld w;
  KemuProgresoSync::GuardarPuntajeMinijuego(Edificio("catedral", 3), 50, 10);
  KemuProgresoSync::GuardarPuntajeMinijuego(nullptr, 50, 10);
  KemuProgresoSync::Sincronizar();
  EXPECT_EQ(w.engine().Find(KemuProgresoSync::NombreObjeto), nullptr);
}

TEST_F(KemuProgresoSyncTest, OnlyAPermanentRefusalDropsAnEntryOnItsEighthFailure) {
  struct Case {
    const char* name;
    int status;
    bool dropped;
  };
  // Being a 4xx answer is not enough to count as permanent: 401, 403, 408 and 429 can pass later,
  // so their entries stay even at the eighth failure.
  const Case cases[] = {
      {"503 server error", 503, false}, {"500 server error", 500, false}, {"400 bad request", 400, true},
      {"404 no such building", 404, true}, {"401 refused session", 401, false}, {"403 forbidden", 403, false},
      {"408 time-out", 408, false},      {"429 rate limit", 429, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue(7, Entries({{3, 50, 12, 0}}));
    // The one scripted answer serves all eight passes, which the final count of 8 depends on.
    ScriptUploads({{.status = c.status}});
    for (int pass = 1; pass <= KemuProgresoSync::MaxIntentosPorEnvio; ++pass) {
      SyncAndSettle();
      if (pass < KemuProgresoSync::MaxIntentosPorEnvio) {
        // Checked after passes 1 to 7, so a 400 or 404 that dropped the score too early fails here
        // and not at the end.
        ASSERT_EQ(Queue(7).items.size(), 1u) << "pass " << pass;
      }
    }
    const Cola left = Queue(7);
    if (c.dropped) {
      EXPECT_TRUE(left.items.empty());
    } else {
      ASSERT_EQ(left.items.size(), 1u);
      EXPECT_EQ(left.items[0].intentos, 8);
      EXPECT_EQ(left.items[0].puntaje, 50);
    }
  }
  EXPECT_TRUE(log.contains("[KemuProgresoSync] No se pudo guardar (edificio 3, intento 8): "));
}

TEST_F(KemuProgresoSyncTest, ABetterScoreQueuedDuringAnUploadSurvivesItsSuccess) {
  auto def = Edificio("catedral", 3);
  // The 200 is for the score of 50. The 503 keeps the re-run's 80 in the queue, where its fields
  // can be checked.
  ScriptUploads({{.status = 200}, {.status = 503}});
  KemuProgresoSync::GuardarPuntajeMinijuego(def, 50, 10);
  // The upload of 50 has to be under way, or the second score would simply replace it in the queue
  // and be sent alone.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  KemuProgresoSync::GuardarPuntajeMinijuego(def, 80, 20);  // before the first answer is handed over
  // A pass is already running, so the call leaves a mark for another one instead of starting a
  // second beside it.
  EXPECT_TRUE(KemuProgresoSync::Instancia()->resincronizar());
  Settle();
  std::vector<int> scores;
  for (const auto& r : Requests("PUT", kProgresoPath)) scores.push_back(nlohmann::json::parse(r.body).value("puntaje", -1));
  EXPECT_EQ(scores, (std::vector<int>{50, 80})) << "the re-run carries the better score";
  const Cola left = Queue(7);
  ASSERT_EQ(left.items.size(), 1u);
  EXPECT_EQ(left.items[0].puntaje, 80);
  EXPECT_EQ(left.items[0].tiempoEmpleado, 20);
  // Counts just the 503 of the re-run; the success of 50 neither removed this entry nor touched
  // its count.
  EXPECT_EQ(left.items[0].intentos, 1);
}

TEST_F(KemuProgresoSyncTest, APlayerChangeMidPassKeepsEachScoreWithItsPlayer) {
  ServerTotal(900);
  {
    SCOPED_TRACE("a failed upload counts in the queue the pass began with");
    Queue(7, Entries({{3, 50, 12, 0}}));
    ScriptUploads({{.status = 503}});
    KemuProgresoSync::Sincronizar();
    // Signing in while the upload is open. The pass keeps the queue key it began with, so the
    // failure is counted for player 7 and no key appears for player 9.
    SignIn(9);
    Settle();
    ASSERT_EQ(Queue(7).items.size(), 1u);
    EXPECT_EQ(Queue(7).items[0].intentos, 1);
    EXPECT_FALSE(engine::Prefs::HasKey(KemuProgresoCola::Clave(9)));
  }
  {
    SCOPED_TRACE("the old player's total is not shown to the new one");
    SignIn(7);
    ScriptUploads({{.status = 200}});
    KemuProgresoSync::Sincronizar();
    SignIn(9);
    Settle();
    EXPECT_TRUE(Queue(7).items.empty());
    EXPECT_EQ(TotalReads(), 1u);
    // The total was read once, yet the score stays at 0 and not 900, because the answer belongs to
    // the player the pass began with.
    EXPECT_EQ(GameManager::Instance()->Score().TotalScore(), 0);
  }
}

TEST_F(KemuProgresoSyncTest, ACorruptStoredQueueIsTreatedAsEmptyAndReplaced) {
  const std::string clave = KemuProgresoCola::Clave(7);
  engine::Prefs::SetString(clave, "{\"items\":[{\"idEdificio\":");
  ServerTotal(10);
  SyncAndSettle();
  EXPECT_FALSE(engine::Prefs::HasKey(clave)) << "the pass writes back what it can read: nothing";
  EXPECT_TRUE(log.contains("no se pudo leer"));
  // Valid JSON this time, but an array instead of an object; it has to give way to the new entry
  // just the same.
  engine::Prefs::SetString(clave, "[]");
  ScriptUploads({{.status = 503}});
  KemuProgresoSync::GuardarPuntajeMinijuego(Edificio("catedral", 3), 50, 10);
  Settle();
  // The count is already 1 because saving a score also starts a pass, which met the 503.
  EXPECT_EQ(engine::Prefs::GetString(clave),
            R"({"items":[{"idEdificio":3,"puntaje":50,"tiempoEmpleado":10,"intentos":1}]})");
}

TEST_F(KemuProgresoSyncTest, TheTotalIsReadOnlyAfterAPassThatLeftNothingPending) {
  ServerTotal(250);
  Queue(7, Entries({{3, 50, 12, 0}, {4, 20, 8, 0}}));
  // With 3 still waiting, the server's total would lack its points, so reading it now would show
  // the player too low a figure.
  ScriptUploads({{.status = 200}, {.status = 502}});  // 4 goes, 3 waits
  SyncAndSettle();
  EXPECT_EQ(TotalReads(), 0u);
  ASSERT_EQ(Queue(7).items.size(), 1u);
  EXPECT_EQ(Queue(7).items[0].idEdificio, 3);
  ScriptUploads({{.status = 200}});
  SyncAndSettle();
  EXPECT_EQ(TotalReads(), 1u);
  EXPECT_EQ(GameManager::Instance()->Score().TotalScore(), 250);

  // The queue is empty here, and such a pass still goes on to read the total, which is what lets
  // this failure be seen.
  server.Reply("GET", kProgresoPath, {.status = 500});
  SyncAndSettle();
  EXPECT_EQ(GameManager::Instance()->Score().TotalScore(), 250) << "a failed read changes nothing";
  EXPECT_TRUE(log.contains("[KemuProgresoSync] No se pudo leer el puntaje acumulado: "));
}

// Resets, server errors and a stalled upload whose routine stops: every
// score is still there afterwards, and goes once the server is back.
TEST_F(KemuProgresoSyncTest, AnOfflineSpellLosesNothing) {
  ServerTotal(777);
  Queue(7, Entries({{3, 50, 12, 0}, {4, 20, 8, 0}}));
  // Six passes over two entries make 12 uploads, and the last answer stands for those beyond the
  // seventh. Resets and 5xx answers alternate so that both kinds of failure are met within a pass.
  ScriptUploads({{.fault = loopback::LoopbackFault::Reset},
                 {.status = 500},
                 {.status = 502},
                 {.fault = loopback::LoopbackFault::Reset},
                 {.status = 503},
                 {.fault = loopback::LoopbackFault::Reset},
                 {.status = 503}});
  for (int pass = 0; pass < 6; ++pass) SyncAndSettle();
  Cola left = Queue(7);
  ASSERT_EQ(left.items.size(), 2u);
  // Both entries reach 6, so one failed upload does not keep the pass from trying the next.
  EXPECT_EQ(left.items[0].intentos, 6);
  EXPECT_EQ(left.items[1].intentos, 6);
  EXPECT_EQ(TotalReads(), 0u);

  ScriptUploads({{.fault = loopback::LoopbackFault::Stall}});
  // WaitForRequests takes a total, so the earlier requests have to be counted in.
  const std::size_t sent = server.requests().size();
  KemuProgresoSync::Sincronizar();
  ASSERT_TRUE(server.WaitForRequests(sent + 1, std::chrono::seconds(5)));
  engine::GameObject& host = KemuProgresoSync::Instancia()->gameObject();
  host.SetActive(false);  // stops the routine mid-upload
  EXPECT_TRUE(server.WaitForHangUps(1, std::chrono::seconds(5))) << "the transfer is dropped on the wire";
  // The stopped upload has no outcome, so its entry must stay although it was being sent.
  EXPECT_EQ(Queue(7).items.size(), 2u);
  // The flag has to be cleared when the routine is stopped from outside. If it stayed set, the
  // pass below would be taken for a repeat of one that no longer runs.
  EXPECT_FALSE(KemuProgresoSync::Instancia()->sincronizando());
  host.SetActive(true);

  // One 200 is scripted for two entries, and both must be gone before the total of 777 is read.
  ScriptUploads({{.status = 200}});
  SyncAndSettle();
  EXPECT_TRUE(Queue(7).items.empty());
  EXPECT_EQ(GameManager::Instance()->Score().TotalScore(), 777);
}

}  // namespace
}  // namespace kemu
