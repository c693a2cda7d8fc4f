// The guide's personal space: the ring search around the player, the camera's
// preferences during a dialogue, keeping and leaving a spot, what counts as
// an obstacle, one step per frame and the inserted pivot.

#include "game/map/nubaro_espacio_personal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/encuadre_dialogo.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/geo_billboard_instance.h"
#include "game/routes/route_host_character.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::Vector3;

// A box whose measured radius is exactly 1 (0.85 of its half width) and height 2.
constexpr float kLadoRadioUno = 2 / 0.85f;
constexpr Vector3 kCuerpo{kLadoRadioUno, 2, kLadoRadioUno};

engine::GameObject* AddCube(engine::Engine& e, engine::Transform* parent, const std::string& name, Vector3 size,
                            Vector3 centre) {
  engine::GameObject* part = e.CreateObject(name, parent);
  part->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  part->AddComponent<engine::MeshRenderer>();
  part->transform().SetLocalScale(size);
  part->transform().SetLocalPosition(centre);
  return part;
}

Vector3 EnAnillo(float rho, int k) {
  const float a = static_cast<float>(k) * 15 * engine::kDeg2Rad;
  return {rho * std::cos(a), 0, rho * std::sin(a)};
}

// The player at the origin with the guide's model (radius 1, height 2) between
// two siblings, and the personal space on an object of its own.
struct Escena {
  TestWorld world;
  engine::GameObject* player = nullptr;
  engine::GameObject* modelo = nullptr;
  NubaroEspacioPersonal* espacio = nullptr;

  explicit Escena(bool conPivotePrevio = false) {
    engine::Engine& e = world.engine();
    player = e.CreateObject("Jugador");
    player->SetTag("Player");
    e.CreateObject("Antes", &player->transform());
    engine::Transform* padre = &player->transform();
    if (conPivotePrevio) padre = &e.CreateObject(NubaroEspacioPersonal::kNombrePivote, padre)->transform();
    modelo = e.CreateObject("Nubaro", padre);
    modelo->AddComponent<CharacterAnimationDialogueConnector>();
    AddCube(e, &modelo->transform(), "Cuerpo", kCuerpo, {0, 1, 0});
    e.CreateObject("Despues", &player->transform());
    espacio = e.CreateObject("EspacioPersonal")->AddComponent<NubaroEspacioPersonal>();
  }

  engine::Engine& e() { return world.engine(); }

  engine::GameObject* Anfitrion(Vector3 at, Vector3 size = kCuerpo) {
    engine::GameObject* h = e().CreateObject("Anfitrion");
    AddCube(e(), &h->transform(), "Cuerpo", size, {0, size.y / 2, 0});
    h->AddComponent<RouteHostCharacter>();
    h->transform().SetPosition(at);
    return h;
  }

  // A building whose one box is `size`, centred at `centre` of the building's own space.
  engine::GameObject* Edificio(Vector3 at, Vector3 size, Vector3 centre, float yaw = 0) {
    engine::GameObject* b = e().CreateObject("Edificio");
    b->AddComponent<GeoAnchoredBuilding>();
    AddCube(e(), &b->transform(), "Muro", size, centre);
    b->transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0, yaw, 0));
    return b;
  }

  GeoBillboardInstance* Espectacular(Vector3 at, bool colocado, bool retrayendo) {
    engine::GameObject* b = e().CreateObject("Espectacular");
    auto* g = b->AddComponent<GeoBillboardInstance>();
    g->hasTarget = colocado;
    g->retrayendo = retrayendo;
    AddCube(e(), &b->transform(), "Panel", {3, 2, 3}, {0, 1, 0});
    b->transform().SetPosition(at);
    return g;
  }

  // A dialogue camera framing `speaker` along `yaw`. It stays disabled: the
  // test is the one writing its pose.
  DialogueCameraDirector* Camara() {
    auto* d = e().CreateObject("DialogueCameraDirector")->AddComponent<DialogueCameraDirector>();
    d->SetEnabled(false);
    return d;
  }
  static void Enfocar(DialogueCameraDirector& d, engine::Transform* speaker, float yaw) {
    d.focusActive = speaker != nullptr;
    d.liveSpeaker.Reset(speaker);
    d.focusRotation = engine::Quaternion::Euler(0, yaw, 0);
  }

  Vector3 pivote() const { return espacio->pivote->position(); }
};

TEST(NubaroEspacioPersonal, AHostOnThePlayersSpotSendsTheGuideToTheNearestFreeRing) {
  Escena s;
  s.world.Step();
  EXPECT_EQ(s.espacio->offsetObjetivo, Vector3{}) << "nothing around: the guide stays home";
  ExpectNear(s.pivote(), {});

  s.Anfitrion({});
  s.world.Step(0.25);
  ExpectNear(s.espacio->offsetObjetivo, {2.5f, 0, 0});
  // Rings 0.5 .. 2.5 (the host's 1 + the guide's 1 + the 0.25 margin keep
  // 2.0 blocked); the best cost 2.625 ends the search before ring 3.0 of the
  // eight within reach.
  EXPECT_EQ(s.espacio->candidatosExaminados, 5 * 24);

  s.world.StepFor(2);
  ExpectNear(s.espacio->offsetActual, {2.5f, 0, 0});
  ExpectNear(s.modelo->transform().position(), {2.5f, 0, 0});
  ExpectNear(s.player->transform().position(), {});  // the player itself never moves
}

// The speaker (a host on the player's spot) framed looking along +x: the
// camera's right is -z, "behind" is x above 1, the line of sight |z| < 2.
TEST(NubaroEspacioPersonal, AHostsCircleLeavesOutWhatItsFramingIgnores) {
  Escena s;
  engine::GameObject* host = s.Anfitrion({});
  // A banner 12 wide on a staff: without it the host is as wide as its body.
  engine::GameObject* bandera = AddCube(s.e(), &host->transform(), "Bandera", {12, 1, 0.1f}, {0, 3, 0});
  s.espacio->Revisar(nullptr, false);
  ASSERT_EQ(s.espacio->circulos.size(), 1u);
  EXPECT_NEAR(s.espacio->circulos[0].r, 0.85f * 6, 1e-4f);

  host->AddComponent<EncuadreDialogo>()->ignorarAlMedir.emplace_back(bandera->GetComponent<engine::MeshRenderer>());
  s.espacio->Revisar(nullptr, true);
  ASSERT_EQ(s.espacio->circulos.size(), 1u);
  EXPECT_NEAR(s.espacio->circulos[0].r, 1, 1e-4f);
  EXPECT_EQ(s.espacio->circulos[0].dueno.get(), &host->transform());
}

TEST(NubaroEspacioPersonal, DuringADialogueTheGuideStandsRightOfAndBeforeTheSpeaker) {
  struct Caso {
    const char* nombre;
    bool muroALaDerecha;
    Vector3 esperado;
  };
  const std::vector<Caso> casos = {
      {"free all round: first right-hand spot out of sight and not behind", false, EnAnillo(2.5f, 16)},
      {"right side walled: left, but still before the speaker", true, EnAnillo(2.5f, 5)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escena s;
    engine::GameObject* host = s.Anfitrion({});
    if (c.muroALaDerecha) s.Edificio({}, {8, 2, 8.5f}, {0, 1, -5.75f});
    Escena::Enfocar(*s.Camara(), &host->transform(), 90);
    s.world.Step();
    ExpectNear(s.espacio->offsetObjetivo, c.esperado);
  }
}

TEST(NubaroEspacioPersonal, WithNoFreeSpotWithinFourteenRadiiThePreviousTargetStays) {
  Escena s;
  s.Anfitrion({});
  s.world.Step();
  ASSERT_NE(s.espacio->offsetObjetivo, Vector3{});
  const Vector3 antes = s.espacio->offsetObjetivo;

  // A statue 32 wide (radius 13.6) covers every ring out to the cap of 14.
  s.Anfitrion({}, {32, 4, 32});
  s.world.Step(0.25);
  EXPECT_EQ(s.espacio->candidatosExaminados, 28 * 24);
  ExpectNear(s.espacio->offsetObjetivo, antes);
}

TEST(NubaroEspacioPersonal, ADisplacedGuideKeepsItsSpotUntilHomeIsFreeAndOutOfSight) {
  Escena s;
  engine::GameObject* a = s.Anfitrion({});
  // A slimmer speaker (radius 0.6375): its line of sight is |x| < 1.6375.
  engine::GameObject* b = s.Anfitrion({0, 0, 10}, {1.5f, 2, 1.5f});
  DialogueCameraDirector* cam = s.Camara();
  s.world.Step();
  ExpectNear(s.espacio->offsetObjetivo, {2.5f, 0, 0});

  // Home is free again but on the camera's line to b ahead of the player.
  a->transform().SetPosition({50, 0, 0});
  Escena::Enfocar(*cam, &b->transform(), 0);
  s.world.Step();
  ExpectNear(s.espacio->offsetObjetivo, {2, 0, 0});
  s.world.Step(0.25);
  ExpectNear(s.espacio->offsetObjetivo, {2, 0, 0});  // home still in sight

  b->transform().SetPosition({10, 0, 10});
  s.world.Step(0.25);
  EXPECT_EQ(s.espacio->offsetObjetivo, Vector3{});
  s.world.StepFor(2);
  ExpectNear(s.pivote(), {});
}

TEST(NubaroEspacioPersonal, ANewSpeakerIsReevaluatedAtOnce) {
  Escena s;
  engine::GameObject* host = s.Anfitrion({});
  DialogueCameraDirector* cam = s.Camara();
  s.world.Step();

  // A free spot out of the coming line of sight, but left of the speaker.
  const Vector3 izquierda{0, 0, 2.5f};
  s.espacio->offsetObjetivo = izquierda;
  Escena::Enfocar(*cam, &host->transform(), 90);
  s.espacio->Revisar(&host->transform(), false);
  ExpectNear(s.espacio->offsetObjetivo, izquierda);  // unforced, a clear spot is kept

  s.world.Step();  // well within the re-evaluation interval
  ExpectNear(s.espacio->offsetObjetivo, EnAnillo(2.5f, 16));
}

TEST(NubaroEspacioPersonal, TheDisplacedGuideFacesTheSpeakerUnlessABuildingIsFramed) {
  Escena s;
  s.Anfitrion({});
  engine::GameObject* b = s.Anfitrion({0, 0, 10});
  DialogueCameraDirector* cam = s.Camara();
  Escena::Enfocar(*cam, &b->transform(), 0);
  s.world.StepFor(2);
  ExpectNear(s.espacio->offsetObjetivo, {2.5f, 0, 0});
  // From (2.5, 0, 0) to the speaker at (0, 0, 10): turned left of the player's facing.
  const float hacia = -std::atan2(2.5f, 10.0f) * engine::kRad2Deg;
  EXPECT_NEAR(s.espacio->yawActual, hacia, 0.01f);
  EXPECT_NEAR(s.espacio->pivote->localRotation().eulerAngles().y, 360 + hacia, 0.01f);

  cam->enfoqueEdificio = true;
  s.world.StepFor(2);
  EXPECT_NEAR(s.espacio->yawActual, 0, 0.01f);
  ExpectNear(s.espacio->offsetObjetivo, {2.5f, 0, 0});  // still clear of the host on its spot
}

TEST(NubaroEspacioPersonal, OnlyStandingBodiesNearTheFeetAreObstacles) {
  struct Caso {
    const char* nombre;
    void (*poner)(Escena&);
    bool obstaculo;
  };
  const std::vector<Caso> casos = {
      {"a building", [](Escena& s) { s.Edificio({}, {3, 2, 3}, {0, 1, 0}); }, true},
      {"a ground decal", [](Escena& s) { s.Edificio({}, {6, 0.5f, 6}, {0, 0.25f, 0}); }, false},
      {"a box wholly below the feet minus the guide's height",
       [](Escena& s) { s.Edificio({}, {3, 3, 3}, {0, -3.6f, 0}); }, false},
      {"a sunken box reaching within the guide's height",
       [](Escena& s) { s.Edificio({}, {3, 3, 3}, {0, -3.4f, 0}); }, true},
      {"a building while buildings are not avoided",
       [](Escena& s) {
         s.espacio->evitarEdificios = false;
         s.Edificio({}, {3, 2, 3}, {0, 1, 0});
       },
       false},
      {"a standing billboard", [](Escena& s) { s.Espectacular({}, true, false); }, true},
      {"a retracting billboard", [](Escena& s) { s.Espectacular({}, true, true); }, false},
      {"a billboard not placed yet", [](Escena& s) { s.Espectacular({}, false, false); }, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escena s;
    c.poner(s);
    s.espacio->Revisar(nullptr, false);
    EXPECT_EQ(s.espacio->offsetObjetivo != Vector3{}, c.obstaculo);
  }
}

TEST(NubaroEspacioPersonal, ATurnedBoxBlocksOnlyWhereItStands) {
  Escena s;
  // A bar 1 wide and 10 long, turned 45 degrees, centred at (10, 0, 10).
  s.Edificio({10, 0, 10}, {1, 2, 10}, {0, 1, 0}, 45);
  s.espacio->Revisar(nullptr, false);
  const float margin = s.espacio->radioNubaro * s.espacio->holgura;
  const Vector3 across = Vector3{-1, 0, 1}.normalized();
  struct Caso {
    const char* nombre;
    Vector3 q;
    bool libre;
  };
  const std::vector<Caso> casos = {
      {"on the bar", {12, 0, 12}, false},
      {"half a unit off its side", Vector3{10, 0, 10} + across * 1.0f, false},
      {"a unit and a half off its side", Vector3{10, 0, 10} + across * 2.0f, true},
      {"in the empty corner of its world box", {6.5f, 0, 13.5f}, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(s.espacio->Libre(c.q, margin), c.libre);
  }
}

TEST(NubaroEspacioPersonal, StepsOncePerFrameHoweverOftenItIsCalled) {
  Escena s;
  s.world.Step();
  s.Anfitrion({});
  // A second before-render caller in the same frame, as the dialogue camera is.
  s.e().AddPhaseHook(engine::FramePhase::BeforeRender, [&] { s.espacio->Aplicar(); });
  s.world.Step(0.25);
  const float unPaso = 2.5f * (1 - std::exp(-8 * 0.25f));
  ExpectNear(s.espacio->offsetActual, {unPaso, 0, 0});
  s.espacio->Aplicar();
  ExpectNear(s.espacio->offsetActual, {unPaso, 0, 0});
}

TEST(NubaroEspacioPersonal, InsertsThePivotOnceAtTheModelsPlace) {
  Escena s;
  s.modelo->transform().SetLocalPosition({0, 0.3f, 0});
  s.world.Step();
  const auto& hijos = s.player->transform().children();
  ASSERT_EQ(hijos.size(), 3u);
  EXPECT_EQ(hijos[1]->gameObject().name(), NubaroEspacioPersonal::kNombrePivote);
  EXPECT_EQ(s.modelo->transform().parent(), hijos[1]);
  ExpectNear(s.modelo->transform().localPosition(), {0, 0.3f, 0});

  const std::size_t objetos = s.e().objectCount();
  s.world.StepFrames(3);
  EXPECT_EQ(s.e().objectCount(), objetos);
  EXPECT_EQ(s.espacio->pivote.get(), hijos[1]);
}

TEST(NubaroEspacioPersonal, ReusesAPivotAlreadyAboveTheModel) {
  Escena s(true);
  engine::Transform* previo = s.modelo->transform().parent();
  const std::size_t objetos = s.e().objectCount();
  s.world.Step();
  EXPECT_EQ(s.espacio->pivote.get(), previo);
  EXPECT_EQ(s.e().objectCount(), objetos);
}

TEST(NubaroEspacioPersonal, SwitchedOffItReleasesTheModelAtOnce) {
  Escena s;
  s.Anfitrion({});
  s.world.StepFor(1);
  ASSERT_GT(s.espacio->offsetActual.x, 2);
  s.espacio->activo = false;
  s.world.Step();
  EXPECT_EQ(s.espacio->offsetActual, Vector3{});
  EXPECT_EQ(s.espacio->offsetObjetivo, Vector3{});
  EXPECT_EQ(s.espacio->pivote->localPosition(), Vector3{});
}

TEST(NubaroEspacioPersonal, OneInstanceSteppedOnlyWhileEnabled) {
  Escena s;
  engine::GameObject* otro = s.e().CreateObject("Otro");
  otro->AddComponent<NubaroEspacioPersonal>();
  s.world.Step();
  EXPECT_EQ(NubaroEspacioPersonal::Instance(), s.espacio);
  EXPECT_EQ(otro->GetComponent<NubaroEspacioPersonal>(), nullptr) << "the newcomer destroys itself";

  const std::int64_t visto = s.espacio->ultimoFrame;
  s.espacio->SetEnabled(false);
  s.world.StepFrames(2);
  EXPECT_EQ(s.espacio->ultimoFrame, visto);
  s.espacio->SetEnabled(true);
  s.world.Step();
  EXPECT_GT(s.espacio->ultimoFrame, visto);
}

}  // namespace
}  // namespace kemu::test
