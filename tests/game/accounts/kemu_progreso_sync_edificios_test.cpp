// Finding a building's backend id by name, and the name key it is found by.

#include <gtest/gtest.h>

#include <string>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "tests/game/accounts/progreso_sync_fixture.h"

namespace kemu {
namespace {

using test::Edificio;
using test::kEdificiosPath;

TEST(KemuProgresoSyncNormalizarTest, OnlyLettersAndDigitsRemainInLowerCaseWithoutAccents) {
  struct Case {
    const char* in;
    const char* out;
  };
  // "Edificio Catedral de Mónaco" loses its first word, its spaces and its accent and becomes
  // "catedraldemonaco", so "Edificio" alone leaves an empty key. Letters outside ASCII stay if
  // they are no accented form, as in "straße", and bytes that are not valid UTF-8 are skipped. The
  // literal with \xff\xfe is split because "abc" would otherwise be read as more hex digits.
  const Case cases[] = {
      {"", ""},
      {"Edificio Catedral de Mónaco", "catedraldemonaco"},
      {"  EDIFICIO  catedral-de, MONACO!", "catedraldemonaco"},
      {"Édificio Ñandú", "nandu"},
      {"Museo Oceanográfico 2", "museooceanografico2"},
      {"Edificio", ""},
      {"Fort Antoine (1709)", "fortantoine1709"},
      {"Straße", "straße"},
      {"\xff\xfe" "abc", "abc"},
      {"ΣΟΦΊΑ", "σοφια"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(KemuProgresoSync::Normalizar(c.in), c.out);
  }
}

struct KemuProgresoSyncEdificiosTest : test::ProgresoSyncFixture {
  // Buildings 11 and 13 have the same normalised name, which lets the tests see that the first in
  // the list wins.
  static constexpr const char* kLista =
      R"([{"idEdificio":11,"nombre":"Edificio Catedral de Mónaco"},)"
      R"({"idEdificio":12,"nombre":"Palacio del Príncipe"},)"
      R"({"idEdificio":13,"nombre":"EDIFICIO catedral-de monaco!"}])";

  void ServeList(std::string body) {
    server.Reply("GET", kEdificiosPath, {.status = 200, .body = std::move(body), .contentType = "application/json"});
  }
  std::size_t ListReads() const { return Requests("GET", kEdificiosPath).size(); }
  void Save(const BuildingDefinitionRef& def, int puntaje) {
    KemuProgresoSync::GuardarPuntajeMinijuego(def, puntaje, 30);
    Settle();
  }
  // Reads the queue of player 7, in stored order.
  std::vector<int> QueuedIds() const {
    std::vector<int> ids;
    for (const Pendiente& p : Queue(7).items) ids.push_back(p.idEdificio);
    return ids;
  }
};

TEST_F(KemuProgresoSyncEdificiosTest, ABareOrWrappedListFindsTheFirstBuildingOfAName) {
  for (const std::string& body : {std::string(kLista), std::string(R"({"items":)") + kLista + "}"}) {
    SCOPED_TRACE(body);
    Restart();
    // The found id is kept in the preferences and survives Restart. Left in place, it would answer
    // the second round without the list being read.
    engine::Prefs::DeleteKey("kemu_id_edificio_catedral");
    // Without this the second round could pass on lines logged by the first.
    log.clear();
    ServeList(body);
    ScriptUploads({{.status = 503}});  // the score stays queued where the test can read it
    Save(Edificio("catedral_asset", -1, "Catedral de Monaco", "catedral"), 40);
    EXPECT_EQ(QueuedIds(), (std::vector<int>{11}));
    EXPECT_EQ(engine::Prefs::GetInt("kemu_id_edificio_catedral", -1), 11);
    EXPECT_TRUE(log.contains("[KemuProgresoSync] Edificios en el backend:\n  11 = Edificio Catedral de Mónaco\n  12 = "));
    EXPECT_TRUE(log.contains("[KemuProgresoSync] 'Catedral de Monaco' -> idEdificio 11 (por nombre)."));
    // Empties the queue so that the next round's ids are its own.
    Queue(7, {});
  }
}

TEST_F(KemuProgresoSyncEdificiosTest, TheBackendNameComesFirstThenTheShownNameTheIdAndTheAsset) {
  ServeList(kLista);
  ScriptUploads({{.status = 503}});
  struct Case {
    const char* name;
    BuildingDefinitionRef def;
    int id;
  };
  // The id -1 leaves the lookup to the names. In the first case the shown name leads to 11 and the
  // backend name to 12, so 12 proves the order. In the third, "Nada" finds nothing and
  // "edificio_palacio_del_principe" normalises to "palaciodelprincipe", which is 12. The last has
  // just its asset's name to go by.
  const Case cases[] = {
      {"nombreEnBackend over displayName", Edificio("a", -1, "Catedral de Monaco", "", "Palacio del Principe"), 12},
      {"displayName", Edificio("b", -1, "Palacio del principe"), 12},
      {"buildingId", Edificio("c", -1, "Nada", "edificio_palacio_del_principe"), 12},
      {"the asset's name", Edificio("Edificio-Catedral de Monaco"), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Save(c.def, 40);
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(Queue(7).items.empty());
    EXPECT_EQ(Queue(7).items.back().idEdificio, c.id);
    // The id is remembered under the definition's resolved id, so each case leaves its own key and
    // does not answer for the next one.
    EXPECT_EQ(engine::Prefs::GetInt(std::string(KemuProgresoSync::PrefsIdEdificio) + c.def->ResolvedId(), -1), c.id);
    Queue(7, {});
  }
  EXPECT_EQ(ListReads(), 1u) << "the list is fetched once per process";
}

TEST_F(KemuProgresoSyncEdificiosTest, AFoundIdIsRememberedUnderTheBuildingsIdentity) {
  ServeList(kLista);
  ScriptUploads({{.status = 503}});
  Save(Edificio("catedral_asset", -1, "Catedral de Monaco", "catedral"), 40);
  Restart();
  EXPECT_EQ(KemuProgresoSync::cacheEdificios(), nullptr) << "a new run starts without the list";
  // This definition shares just the building id "catedral" with the first. Its asset and shown
  // name match nothing in the list, so 11 can come from the remembered id alone.
  KemuProgresoSync::GuardarPuntajeMinijuego(Edificio("otro_asset", -1, "Nada que ver", "catedral"), 60, 30);
  Settle();
  EXPECT_EQ(ListReads(), 1u) << "the remembered id needs no list";
  // Both scores resolve to building 11 and so share one entry, where 60 replaces the 40 saved
  // before the restart.
  ASSERT_EQ(Queue(7).items.size(), 1u);
  EXPECT_EQ(Queue(7).items[0].idEdificio, 11);
  EXPECT_EQ(Queue(7).items[0].puntaje, 60);
}

TEST_F(KemuProgresoSyncEdificiosTest, AnUnknownBuildingOrAFailedListDropsTheScoreWithAHint) {
  // A failed read must not be cached as an empty list, or later scores would find no building for
  // the rest of the process.
  server.Reply("GET", kEdificiosPath, {.status = 500});
  Save(Edificio("faro_asset", -1, "Faro"), 40);
  EXPECT_TRUE(log.contains("[KemuProgresoSync] GET /edificios fallo: "));
  EXPECT_EQ(KemuProgresoSync::cacheEdificios(), nullptr) << "a later score fetches again";
  ServeList(kLista);
  Save(Edificio("faro_asset", -1, "Faro"), 40);
  // One read failed and one succeeded. The second score is dropped as well, this time because no
  // building in the list has that name.
  EXPECT_EQ(ListReads(), 2u);
  EXPECT_NE(KemuProgresoSync::cacheEdificios(), nullptr);
  EXPECT_TRUE(Queue(7).items.empty());
  EXPECT_TRUE(log.contains(
      "[KemuProgresoSync] No se pudo guardar el puntaje de 'Faro': no se encontro su ID en el backend. Captura "
      "'idEdificioBackend' o 'nombreEnBackend' en faro_asset (ver arriba la lista de edificios del servidor)."));
}

TEST_F(KemuProgresoSyncEdificiosTest, AScoreSavedWhileTheListLoadsStaysWithThePlayerWhoEarnedIt) {
  ServeList(kLista);
  ScriptUploads({{.status = 503}});
  KemuProgresoSync::GuardarPuntajeMinijuego(Edificio("catedral_asset", -1, "Catedral de Monaco"), 40, 30);
  // Makes sure the list request is on the wire before the player changes; otherwise the sign-in
  // could come first and the test would prove nothing.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  SignIn(9);  // another player signs in before the list arrives
  Settle();
  // The player is fixed when the score is saved and not when the building's id becomes known.
  EXPECT_EQ(QueuedIds(), (std::vector<int>{11}));
  EXPECT_FALSE(engine::Prefs::HasKey(KemuProgresoCola::Clave(9)));
  EXPECT_TRUE(Requests("PUT", test::kProgresoPath).empty()) << "player 9's pass has nothing to send";
}

}  // namespace
}  // namespace kemu
