/*
 * Exercises the queue of scores waiting for upload, held as JSON under one preference key per
 * player. The queue's state lives in the preferences, so a test can plant a text with Store and
 * the next operation works from it. An upload takes a copy of an entry and hands that copy back
 * with its outcome, to QuitarSubido on success or to AnotarFallo on failure. The entry may have
 * been replaced in the meantime, and several tests are about telling the two apart.
 */
#include "game/accounts/kemu_progreso_cola.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

struct KemuProgresoColaTest : ::testing::Test {
  test::TestWorld w;
  const std::string clave = KemuProgresoCola::Clave(7);

  Pendiente Only() {
    const Cola cola = KemuProgresoCola::Leer(clave);
    // EXPECT_EQ does not stop the test, and front() on an empty vector is undefined, hence the
    // default entry.
    EXPECT_EQ(cola.items.size(), 1u);
    return cola.items.empty() ? Pendiente{} : cola.items.front();
  }
  void Store(std::string_view json) { engine::Prefs::SetString(clave, json); }
};

TEST_F(KemuProgresoColaTest, TheStoredFormIsOneRecordWithTheFourMembersInOrder) {
  EXPECT_EQ(clave, "kemu_progreso_pendiente_7");
  EXPECT_EQ(KemuProgresoCola::Clave(0), "kemu_progreso_pendiente_0");
  KemuProgresoCola::Encolar(clave, 3, 50, 12);
  KemuProgresoCola::Encolar(clave, 4, 20, 8);
  // The whole text is compared, so renaming or reordering a member fails here. Entries stand in
  // the order they were queued, with the newest last.
  EXPECT_EQ(engine::Prefs::GetString(clave),
            R"({"items":[{"idEdificio":3,"puntaje":50,"tiempoEmpleado":12,"intentos":0},)"
            R"({"idEdificio":4,"puntaje":20,"tiempoEmpleado":8,"intentos":0}]})");
  // The first world is still alive, so what this one reads from disk cannot come from a save at
  // shutdown.
  test::TestWorld restarted({.dataPath = w.dataPath()});
  EXPECT_EQ(KemuProgresoCola::Leer(clave).items.size(), 2u) << "saved at once";
}

TEST_F(KemuProgresoColaTest, EachBuildingKeepsItsBestScoreWithItsTime) {
  struct Case {
    const char* name;
    int first, second, keptScore, keptTime;
  };
  const Case cases[] = {
      {"50 then 40 keeps 50 with its time", 50, 40, 50, 11},
      {"40 then 50 keeps 50 with the second time", 40, 50, 50, 22},
      {"an equal score keeps the first time", 50, 50, 50, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Planted with time 11 and five failures, against time 22 for the new score, so the result
    // shows which parts came from where. For 50 then 40 the entry stays 50 with time 11, yet its
    // count goes from 5 to 0.
    Store(R"({"items":[{"idEdificio":3,"puntaje":)" + std::to_string(c.first) +
          R"(,"tiempoEmpleado":11,"intentos":5}]})");
    KemuProgresoCola::Encolar(clave, 3, c.second, 22);
    const Pendiente p = Only();
    EXPECT_EQ(p.puntaje, c.keptScore);
    EXPECT_EQ(p.tiempoEmpleado, c.keptTime);
    EXPECT_EQ(p.intentos, 0) << "a new score for the building restarts its count";
  }
}

TEST_F(KemuProgresoColaTest, AnAcceptedUploadLeavesABetterScoreQueuedMeanwhile) {
  KemuProgresoCola::Encolar(clave, 3, 50, 10);
  const Pendiente enviado = Only();
  KemuProgresoCola::Encolar(clave, 3, 80, 30);  // while the upload of 50 is in flight
  // The queue now holds 80 while the copy says 50, so nothing is removed. Matching by building
  // alone would lose the better score.
  KemuProgresoCola::QuitarSubido(clave, enviado);
  EXPECT_EQ(Only().puntaje, 80);
  KemuProgresoCola::QuitarSubido(clave, Only());
  EXPECT_FALSE(engine::Prefs::HasKey(clave)) << "an empty queue deletes its key";
}

TEST_F(KemuProgresoColaTest, AFailureCountsOnTheEntryItWasFor) {
  KemuProgresoCola::Encolar(clave, 3, 50, 10);
  FalloAnotado f = KemuProgresoCola::AnotarFallo(clave, Only(), false);
  EXPECT_EQ(f.intentos, 1);
  EXPECT_TRUE(f.pendiente);
  EXPECT_EQ(Only().intentos, 1);
  const Pendiente enviado = Only();
  KemuProgresoCola::Encolar(clave, 3, 80, 30);
  // The copy that failed has 50 and the queue holds 80, so the failure is not counted. pendiente
  // is still true because an entry for the building is waiting.
  f = KemuProgresoCola::AnotarFallo(clave, enviado, true);
  EXPECT_TRUE(f.pendiente);
  EXPECT_FALSE(f.descartado);
  EXPECT_EQ(Only().intentos, 0) << "the better score replaced the one that failed";
}

TEST_F(KemuProgresoColaTest, OnlyAPermanentRefusalDropsAndOnlyOnTheEighthFailure) {
  for (const bool permanente : {false, true}) {
    SCOPED_TRACE(permanente ? "permanent" : "transient");
    // Starting at 6, the first failure makes 7 and the second reaches the limit of 8. A transient
    // failure reaches the same count but keeps the entry.
    Store(R"({"items":[{"idEdificio":3,"puntaje":50,"tiempoEmpleado":10,"intentos":6}]})");
    FalloAnotado f = KemuProgresoCola::AnotarFallo(clave, Only(), permanente);
    EXPECT_EQ(f.intentos, 7);
    EXPECT_FALSE(f.descartado);
    f = KemuProgresoCola::AnotarFallo(clave, Only(), permanente);
    EXPECT_EQ(f.intentos, KemuProgresoCola::MaxIntentosPorEnvio);
    EXPECT_EQ(f.descartado, permanente);
    EXPECT_EQ(f.pendiente, !permanente);
    EXPECT_EQ(engine::Prefs::HasKey(clave), !permanente);
  }
}

TEST_F(KemuProgresoColaTest, ADamagedStoredQueueReadsEmptyAndIsReplacedByTheNextWrite) {
  struct Case {
    const char* name;
    const char* stored;
    bool warns;
  };
  // Text that is not a JSON object is reported, except null, which counts as empty. Items of the
  // wrong type are passed over silently, while an entry without its building id is left out with a
  // warning.
  const Case cases[] = {
      {"not JSON", "{\"items\":[{\"idEdificio\":3", true},
      {"an array", "[1,2]", true},
      {"null", "null", false},
      {"items of the wrong type", R"({"items":"x"})", false},
      {"an entry without a building id", R"({"items":[{"puntaje":90}]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    Store(c.stored);
    EXPECT_TRUE(KemuProgresoCola::Leer(clave).items.empty());
    // Checked before Encolar, which has to read the damaged text again.
    EXPECT_EQ(log.count(engine::LogLevel::Warning, clave), c.warns ? 1 : 0);
    KemuProgresoCola::Encolar(clave, 5, 40, 9);
    EXPECT_EQ(engine::Prefs::GetString(clave),
              R"({"items":[{"idEdificio":5,"puntaje":40,"tiempoEmpleado":9,"intentos":0}]})");
  }
}

}  // namespace
}  // namespace kemu
