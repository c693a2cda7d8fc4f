// The main job's scenario end to end, in process: the sample player signs in
// to the backend model on loopback, the scripted player starts the old-town
// route on the recorded walk, taps each building when the guide arrives,
// reads its host's dialogue and the guide's transitions, the cathedral's
// stand-in minigame opens, scores and leaves, and every visit is stored and
// its score uploaded until the route completes. A second run on
// the same data folder, started minutes after the first stopped mid-route,
// resumes the guide by itself. Offline, as every test world is, so nothing
// leaves the machine.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_device_memory.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/geo_point.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"
#include "game/scenes/kemu_minijuego_de_muestra.h"
#include "tests/support/http_frames.h"
#include "tests/support/sample_walk.h"
#include "tests/support/temp_folder.h"
#include "tools/loopback/kemu_backend_model.h"
#include "tools/loopback/kemu_backend_sample.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

constexpr double kDt = 0.05;
constexpr const char* kPassword = "Clave-de-la-prueba#1";
const char* const kEdificios[] = {"Palacio del Príncipe", "Catedral de Mónaco", "Museo Oceanográfico",
                                  "Fuerte Antoine"};

class RouteWalkTest : public ::testing::Test {
 protected:
  RouteWalkTest() { server.SetDefaultHandler(backend.AsHandler()); }
  // A failed walk shows how far it got.
  void TearDown() override {
    if (!HasFailure()) return;
    for (const engine::LogLine& line : log.lines()) std::printf("%s\n", line.text.c_str());
  }

  // Boots a run of the main job on the shared data folder, signed in.
  void Boot(std::chrono::system_clock::time_point wall, double lowMemoryAt = -1) {
    world.emplace(test::TestWorldOptions{.dataPath = data.path()});
    world->clock().SetWall(wall);
    test::SampleWalkOptions options;
    options.speed = 8;
    options.lowMemoryAt = lowMemoryAt;
    options.cuenta = {server.origin(), std::string(KEMU_SOURCE_DIR) + "/tests/support/fixtures/loopback_cert.pem",
                      loopback::kSampleEmail, kPassword};
    ASSERT_EQ(test::BootSampleWalk(*world, options), "");
    ASSERT_TRUE(StepUntil([] { return RouteManager::Instance() != nullptr; }, 600));
  }
  template <typename Pred>
  bool StepUntil(Pred done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) test::StepAfterAnswers(*world, kDt);
    return done();
  }
  // The unscaled time of the frame that first logged `text`; -1 if none did within `frames`.
  double When(const std::string& text, int frames) {
    return StepUntil([&] { return log.contains(text); }, frames) ? world->engine().times().unscaledTime : -1;
  }
  int Visits() const { return log.count(engine::LogLevel::Info, "[Ruta] Visita guardada: "); }

  loopback::KemuBackendModel backend;
  const int jugador = loopback::SeedSample(backend, kPassword);
  loopback::LoopbackServer server{{.tls = true}};  // outlives the worlds, which close their connections
  test::TempFolder data;                            // the phone's storage, kept between runs
  engine::LogCapture log;
  std::optional<test::TestWorld> world;
};

TEST_F(RouteWalkTest, TheRouteIsWalkedEndToEndAndEveryVisitReachesTheServer) {
  Boot(engine::ManualClock().WallNow());
  ASSERT_TRUE(StepUntil([&] { return log.contains("[Jugador] Ruta completa y puntajes enviados"); }, 6000));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kEdificios[i]);
    const std::string name = kEdificios[i];
    const std::string ordinal = " (" + std::to_string(i + 1) + "/4)";
    EXPECT_TRUE(log.contains("[Ruta] La guia lleva a " + name + ordinal + "."));
    EXPECT_TRUE(log.contains("[Ruta] Llegada a " + name + "."));
    EXPECT_TRUE(log.contains("[Jugador] Toca " + name + " en la pantalla ("));
    // Each host's close-up as it settled: the dialogue zoom, the tile wait, the heading and its blocked sight lines.
    EXPECT_TRUE(log.contains("[Ruta] Camara de dialogo en " + name + ": zoom "));
    EXPECT_TRUE(log.contains("[Ruta] Visita guardada: " + name + ordinal + " para el jugador " +
                             std::to_string(jugador) + "."));
    EXPECT_TRUE(engine::Prefs::HasKey(std::string("RM_Visited_u") + std::to_string(jugador) +
                                      "_ruta_monaco_ville__anclada_" +
                                      RouteManager::Instance()->spawnedBuildings()[i]->Definition->ResolvedId()));
  }
  EXPECT_EQ(Visits(), 4);
  EXPECT_EQ(log.count(engine::LogLevel::Info, " lineas de vista tapadas."), 4);
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[Ruta] Nubaro se aparta ("), 4);
  // The camera comes back to the map after every host but perhaps the last, whose
  // return the guide's closing words may still hold when the walk ends.
  EXPECT_GE(log.count(engine::LogLevel::Info, "[Ruta] Camara de vuelta al mapa: zoom "), 3);
  EXPECT_FALSE(log.contains("[DialogueCameraDirector] Una secuencia de camara fallo"));
  EXPECT_TRUE(log.contains("[Ruta] Dialogo: Sargento Honorato: "));
  EXPECT_TRUE(log.contains("[Ruta] Dialogo: Nubaro: "));
  // Each host speaks with its own voice, and the end of its dialogue waits for it.
  for (const char* host : {"palacio_anfitrion", "catedral_anfitriona", "museo_anfitriona", "fuerte_anfitrion"})
    EXPECT_TRUE(log.contains(std::string("[DialogueToolkitPresenter] Voz de ") + host + ": " + host + "_es (")) << host;
  EXPECT_TRUE(log.contains("[DialogueToolkitPresenter] Fin retenido hasta que termine la voz "));
  EXPECT_TRUE(log.contains("; se libera el fin del dialogo."));
  EXPECT_TRUE(log.contains("[Ruta] Ruta completada: Monaco-Ville, la roca."));
  EXPECT_EQ(backend.BestScores(jugador).size(), 4u) << "one score per building on the server";
  EXPECT_EQ(backend.BestScores(jugador)[2], KemuMinijuegoDeMuestra::PuntosPorRonda) << "the cathedral's minigame";
  EXPECT_FALSE(engine::Prefs::HasKey(RouteManager::ClaveGuiaActiva())) << "a complete route is not resumed";
  EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
}

TEST_F(RouteWalkTest, TheCathedralsMinigameOpensScoresCompletesItsObjectiveAndLeaves) {
  Boot(engine::ManualClock().WallNow());
  ASSERT_TRUE(StepUntil([&] { return log.contains("[Ruta] La guia lleva a Museo Oceanográfico (3/4)."); }, 4000));
  const std::string points = std::to_string(KemuMinijuegoDeMuestra::PuntosPorRonda);
  // In this order; the minigame's own steps and the guide's words run beside them.
  const std::string sequence[] = {
      "[Ruta] Objetivo abierto en Catedral de Mónaco.",
      "[Ruta] Minijuego abierto en Catedral de Mónaco: MinijuegoDeMuestra, pantalla 2340x1080 (horizontal).",
      "[MinijuegoDeMuestra] Objetivo cumplido con " + points + " puntos.",
      "[Ruta] Visita guardada: Catedral de Mónaco (2/4)",
      "Puntaje guardado en el servidor: edificio 2 = " + points,
      "[Ruta] De vuelta en el mapa: camara encendida, mapa libre, pantalla 1080x2340 (vertical).",
      "[Ruta] La guia lleva a Museo Oceanográfico (3/4).",
  };
  std::size_t at = 0;
  const std::vector<engine::LogLine> printed = log.lines();
  for (const std::string& line : sequence) {
    SCOPED_TRACE(line);
    while (at < printed.size() && printed[at].text.find(line) == std::string::npos) ++at;
    EXPECT_LT(at, printed.size()) << "printed, after the line before it";
  }
  EXPECT_TRUE(log.contains("[RouteMinigameLauncher] Minijuego 'MinijuegoDeMuestra' abierto en pantalla completa."));
  EXPECT_TRUE(log.contains("[MinijuegoDeMuestra] Ronda ganada: +" + points + " puntos."));
  EXPECT_TRUE(log.contains("[Ruta] Minijuego: Puntos: 0 | Mejor: 0")) << "the chrome as it opened";
  EXPECT_TRUE(log.contains("[Ruta] Minijuego: Puntos: " + points + " | Mejor: " + points));
  EXPECT_TRUE(log.contains("[RouteMinigameLauncher] Minijuego cerrado, mapa restaurado."));
  EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
}

TEST_F(RouteWalkTest, ARunStoppedMidRouteIsResumedByTheNextOne) {
  const auto start = engine::ManualClock().WallNow();
  Boot(start);
  ASSERT_TRUE(StepUntil([&] { return Visits() == 2; }, 4000));
  const std::string marker = engine::Prefs::GetString(RouteManager::ClaveGuiaActiva(), "");
  EXPECT_TRUE(marker.starts_with("ruta_monaco_ville__anclada|")) << marker;
  world.reset();  // the app is closed

  Boot(start + std::chrono::minutes(20));
  ASSERT_TRUE(StepUntil([&] { return log.contains("[RouteManager] Retomando la guia"); }, 200));
  EXPECT_EQ(RouteManager::Instance()->CurrentBuildingIndex(), 2) << "two visits kept";
  ASSERT_TRUE(StepUntil([&] { return log.contains("[Ruta] Ruta completada: Monaco-Ville, la roca."); }, 6000));
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[Jugador] Pulsa 'btn-ruta-accion' en el menu."), 1)
      << "only the first run, through the guide's tour";
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[Jugador] Pulsa el boton de la ruta"), 0);
  EXPECT_EQ(Visits(), 4);
  EXPECT_EQ(backend.BestScores(jugador).size(), 4u);
}

// A first-time player: the guide's welcome, then the scripted player presses
// each control of the menu as it blinks, starts the route from it and hears
// the farewell with the route running. The next run skips the tour.
TEST_F(RouteWalkTest, TheFirstRunTakesThePlayerThroughTheMenuAndTheNextSkipsTheTour) {
  const auto start = engine::ManualClock().WallNow();
  Boot(start);
  ASSERT_TRUE(StepUntil([&] { return log.contains("[NubaroOnboarding] Paso: Terminado"); }, 3000));
  std::size_t at = 0;
  const std::vector<engine::LogLine> lines = log.lines();
  for (const char* expected :
       {"[NubaroOnboarding] Paso: Bienvenida", "[Ruta] Dialogo: Nubaro: ", "[NubaroOnboarding] Paso: PulsarBotonMenu",
        "[Jugador] Pulsa 'menu-fab' en el menu.", "[NubaroOnboarding] Paso: PulsarRutas",
        "[Jugador] Pulsa 'btn-ruta' en el menu.", "[NubaroOnboarding] Paso: PulsarEmpezarRuta",
        "[Jugador] Pulsa 'btn-ruta-accion' en el menu.", "[NubaroOnboarding] Paso: Despedida",
        "[NubaroOnboarding] Paso: Terminado"}) {
    while (at < lines.size() && lines[at].text.find(expected) == std::string::npos) ++at;
    EXPECT_LT(at, lines.size()) << expected << ": logged, after the line before it";
  }
  EXPECT_EQ(engine::Prefs::GetInt("kemu.onboarding.nubaro.v1." + std::to_string(jugador), 0), 1);
  EXPECT_TRUE(RouteManager::Instance()->HasActiveRoute()) << "the route runs on after the farewell";
  EXPECT_TRUE(log.contains("[Ruta] Dialogo: Nubaro: ¡Muy bien! La ruta ya está en marcha.")) << "the farewell was spoken";
  world.reset();

  Boot(start + std::chrono::minutes(5));
  ASSERT_TRUE(StepUntil([&] { return log.contains("[NubaroOnboarding] Ya completado para este jugador"); }, 200));
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[NubaroOnboarding] Paso: Bienvenida"), 1) << "only the first run";
}

// As `kemu --low-memory-at 30` on the sample walk: the notification forces 15 s
// of hard pressure, which trims the map at once and again 12 s later; 20 s
// after the forced pressure ends (Linux reports no threshold, so the sampled
// memory is healthy) the trim is put back. Breadcrumbs every 8 s all along.
TEST_F(RouteWalkTest, TheGuardianWatchesTheWalkAndAnswersALowMemoryNotification) {
  Boot(engine::ManualClock().WallNow(), 30);
  const std::string figures = "pss=300MB avail=4000MB thr=0MB alloc=";
  EXPECT_GE(When("[MapMemoryGuardian] Guardian enlazado al mapa. " + figures, 400), 0);
  const std::string g = "[MapMemoryGuardian] ";
  const double notified = When("recibido -> purga fuerte", 1000);
  EXPECT_NEAR(notified, 30, kDt);
  EXPECT_TRUE(log.contains("[App] Aviso de memoria baja del sistema a los 30.0 s (--low-memory-at)."));
  EXPECT_TRUE(log.contains(g + "Presion HARD -> purga fuerte + recorte temporal. " + figures));
  EXPECT_TRUE(log.contains(g + "Recorte NIVEL 1: descargas "));
  EXPECT_TRUE(log.contains("->1, cache memoria off, cola ")) << "at once";
  const double nivel2 = When(g + "Recorte NIVEL 2: presion HARD sostenida 12s -> parentLevels ", 400);
  EXPECT_GE(nivel2, notified + 12 - 1e-6);
  EXPECT_LE(nivel2, notified + 14 + kDt) << "at the first measurement after 12 s (every 2 s)";
  const double restored = When(g + "Memoria sana 20s -> recorte nivel 2 restaurado (tiles nuevos vuelven a ", 800);
  EXPECT_GE(restored, notified + 15 + 20 - 1e-6);
  // The checks come every 2 s of a frame clock, each in the first frame at
  // least 2 s after the last, so each may slip by a frame.
  EXPECT_LE(restored, notified + 15 + 2 + kDt + 20 + 10 * kDt) << "20 s after the first healthy measurement";
  EXPECT_EQ(log.count(engine::LogLevel::Info, "recibido -> purga fuerte"), 1);

  const int breadcrumbs = log.count(engine::LogLevel::Info, "MEM " + figures);
  EXPECT_GE(breadcrumbs, static_cast<int>(restored / 8) - 1) << "one every 8 s";
  EXPECT_LE(breadcrumbs, static_cast<int>(restored / 8) + 1);
  EXPECT_TRUE(log.contains(" pres=Hard recorte=1 ")) << "the breadcrumbs follow the trim";
  EXPECT_TRUE(log.contains(" pres=None recorte=2 ")) << "held through the calm before the restore";
  const std::string forensics = test::ReadFile(data / KemuDeviceMemory::LogFileName);
  for (const std::string& line : {"MEM " + figures, g + "Recorte NIVEL 2: ", g + "Memoria sana 20s"})
    EXPECT_NE(forensics.find(line), std::string::npos) << line << " in the forensic file";
  EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
}

TEST_F(RouteWalkTest, EveryBuildingStandsOnItsFileCentreWithItsHostBesideItsDoor) {
  Boot(engine::ManualClock().WallNow());
  ASSERT_TRUE(StepUntil([&] { return log.contains("[Ruta] La ruta "); }, 2000));
  const auto* tiles = world->engine().FindObjectOfType<engine::TileSetControl>();
  ASSERT_NE(tiles, nullptr);
  const auto& slots = RouteManager::Instance()->spawnedBuildings();
  ASSERT_EQ(slots.size(), 4u);
  for (const auto& slot : slots) {
    ASSERT_TRUE(slot);
    const BuildingDefinition& d = *slot->Definition;
    SCOPED_TRACE(d.ResolvedId());
    EXPECT_EQ(slot->gameObject().name(), d.ResolvedId());
    EXPECT_EQ(slot->transform().parent()->gameObject().name(), RouteManager::RaizDeEdificios);
    EXPECT_TRUE(slot->WasSpawnedFromAddressable) << "from the content catalogue";
    const engine::GeoPoint at = tiles->WorldToGeo(slot->transform().position());
    EXPECT_LT(HaversineMeters({at.lat, at.lon}, {d.latitudReal, d.longitudReal}), 0.5);

    const auto* host = slot->gameObject().GetComponentInChildren<RouteHostCharacter>();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->entrada);
    const float upm = slot->Anchor->UnitsPerMeter();
    ASSERT_GT(upm, 0);
    engine::Vector3 gap = host->transform().position() - host->entrada->transform().position();
    gap.y = 0;
    EXPECT_LT(gap.magnitude() / upm, 15) << "metres from the door";
  }
}

}  // namespace
}  // namespace kemu
