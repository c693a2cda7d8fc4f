// The dialogue camera's heading search on scenes of boxes: which renderers can
// hide the speaker, which sight lines they block, and the yaw chosen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/routes/route_host_character.h"
#include "tests/game/dialogue/dialogue_camera_framing_scene.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::Quaternion;
using engine::Vector3;

// -180..180
float Diferencia(float a, float b) {
  // fmod keeps the sign of a - b and stays within 360 of zero, so a single correction is enough:
  // 350 against 10 gives 340, then -20. Headings a full turn apart, such as 300 and -60, compare
  // as equal.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

class DialogueOcclusionTest : public ::testing::Test {
 protected:
  // Declaration order matters: s is built on w's engine and d refers to the director inside s.
  test::TestWorld w;
  test::FramingScene s{w.engine()};
  DialogueCameraDirector& d = s.director();

  // A speaker 10 high facing -z: the camera in front of it looks along +z (yaw 0).
  engine::Transform& Hablante() {
    engine::Transform& t = s.Caja("Hablante", {0, 0, 0}, {2, 10, 2}, nullptr, 180);
    s.Medir(t);
    return t;
  }
  // A pillar 8 from the speaker on the sight line of the camera at `yaw`
  // (pitch 0), `alto` high: 30 blocks all four lines, 3.6 the lower two, 2.5
  // the lowest one.
  void Pilar(float yaw, float alto) {
    // A camera looking along a yaw stands behind that direction, hence the minus signs: yaw 0 puts
    // the pillar at z -8, yaw 90 at x -8.
    const float r = yaw * std::numbers::pi_v<float> / 180;
    pilares.push_back(&s.Caja("Pilar", {-8 * std::sin(r), 0, -8 * std::cos(r)}, {2, alto, 2}).gameObject());
  }
  void QuitarPilares() {
    // Destroyed at once because the next search runs with no world step in between. The list is
    // cleared so that no pointer is destroyed twice.
    for (engine::GameObject* o : pilares) w.engine().DestroyImmediate(o);
    pilares.clear();
  }
  std::vector<engine::GameObject*> pilares;
};

// The preferred yaw is the speaker's heading plus 180 plus configGiro, or the yaw of
// normalRotation where that rule does not apply.
TEST_F(DialogueOcclusionTest, ThePreferredYawFacesTheSpeakerOrKeepsTheMaps) {
  d.evitarQueLoTapen = false;
  // No speaker's front in this test gives 123, so that result can only come from the map's
  // rotation.
  d.normalRotation = Quaternion::Euler(30, 123, 0);
  engine::Transform& hablante = Hablante();
  s.Caja("Muro", {0, 0, -8}, {4, 30, 0.5f});  // no search: the wall stays in the way
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), 0), 0, 1e-3);
  hablante.SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), 270), 0, 1e-3) << "in front of a speaker facing +x";
  d.configGiro = 30;
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), 300), 0, 1e-3) << "plus the host's turn";
  // Its forward has no horizontal part to take a heading from. configGiro is still 30 here, so 123
  // rather than 153 shows that the turn is not added to the map's yaw.
  hablante.SetRotation(Quaternion::Euler(-90, 0, 0));
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), 123), 0, 1e-3) << "a speaker looking up has no front";
  // Facing +x again, the speaker alone would give 300, which tells the flag's effect apart.
  hablante.SetRotation(Quaternion::Euler(0, 90, 0));
  d.enfoqueEdificio = true;
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), 123), 0, 1e-3) << "a framed building keeps the map's yaw";
  d.enfoqueEdificio = false;
  d.configGiro = 0;

  engine::Transform& guia = s.Guia({40, 0, 0}, {1, 5, 1});
  // Its front view would be 270, so the two expectations below cannot be confused.
  guia.SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&guia, 0), 123), 0, 1e-3) << "the guide turns to the map's camera";
  d.nubaroGirarHaciaCamara = false;
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&guia, 0), 270), 0, 1e-3) << "or the camera goes in front of it";
}

TEST_F(DialogueOcclusionTest, TheSearchStepsToEitherSideOfTheBlockedView) {
  engine::Transform& hablante = Hablante();
  EXPECT_NEAR(d.ElegirYaw(&hablante, 0), 0, 1e-3) << "nothing around";
  engine::Transform& muro = s.Caja("Muro", {0, 0, -8}, {4, 30, 0.5f});
  // PuntosTapados reads the lists filled here. ElegirYaw needs no such call: further down it must
  // find pillars added after this one.
  d.RecolectarOclusores(&hablante);
  EXPECT_EQ(d.PuntosTapados(&hablante, Quaternion::identity()), 4);
  // The wall reaches 2 to either side at distance 8, while the line at yaw 20 passes it about 2.9
  // off centre (8 * tan 20). Both sides are clear, so the positive one wins by being tried first.
  EXPECT_NEAR(d.ElegirYaw(&hablante, 0), 20, 1e-3) << "the first side tried";
  w.engine().DestroyImmediate(&muro.gameObject());

  // Pillars on every line tried but -40.
  for (float yaw : {0.f, 20.f, -20.f, 40.f, 60.f, -60.f, 80.f, -80.f, 100.f, -100.f, 120.f, -120.f, 140.f, -140.f, 160.f,
                    -160.f, 180.f}) Pilar(yaw, 30);
  // The fifth heading tried, after 0, 20, -20 and 40. The pillars at -20 and -60 stand about 2.7
  // from its line (8 * sin 20), more than their half diagonal of 1.4.
  EXPECT_NEAR(d.ElegirYaw(&hablante, 0), -40, 1e-3);
}

TEST_F(DialogueOcclusionTest, WithEveryViewBlockedTheLeastBlockedWinsTheEarliestOnATie) {
  engine::Transform& hablante = Hablante();
  // Headings in the order the search tries them, which is what settles a tie.
  const std::vector<float> orden = {0,   20,  -20, 40,  -40,  60,  -60,  80,  -80,
                                    100, -100, 120, -120, 140, -140, 160, -160, 180};
  // Each row lists only the low pillars; every other heading gets one 30 high and so has all four
  // lines blocked.
  const struct {
    const char* name;
    std::vector<std::pair<float, float>> bajos;  // yaw, pillar height
    float yaw;
  } rows[] = {
      {"one line at -60, two at +100", {{-60, 2.5f}, {100, 3.6f}}, -60},
      {"two lines each at -100 and +140", {{-100, 3.6f}, {140, 3.6f}}, -100},
      {"one line each at +60 and -60", {{-60, 2.5f}, {60, 2.5f}}, 60},
      {"only the opposite view is better", {{180, 2.5f}}, 180},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (float yaw : orden) {
      // Exact comparison of floats works because both sides come from the same whole-number
      // literals.
      const auto bajo = std::find_if(row.bajos.begin(), row.bajos.end(), [yaw](auto p) { return p.first == yaw; });
      Pilar(yaw, bajo == row.bajos.end() ? 30 : bajo->second);
    }
    EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), row.yaw), 0, 1e-3);
    // Pillars left standing would add blocked lines to the next row.
    QuitarPilares();
  }
  // A coarser step tries fewer views: 0, ±60, ±120 and the opposite.
  d.pasoAnguloGrados = 60;
  // The default step would find yaw 20 free between these pillars, so an answer of 180 also proves
  // that the coarser step is used.
  for (float yaw : {0.f, 60.f, -60.f, 120.f, -120.f}) Pilar(yaw, 30);
  EXPECT_NEAR(Diferencia(d.ElegirYaw(&hablante, 0), 180), 0, 1e-3);
}

TEST_F(DialogueOcclusionTest, OnlyBodiesThatCanHideTheSpeakerAreOccluders) {
  // The speaker is a host's model; the host stands for it.
  engine::Transform& host = s.Vacio("Anfitrion", {0, 0, 0});
  host.gameObject().AddComponent<RouteHostCharacter>();
  engine::Transform& modelo = s.Caja("Modelo", {0, 0, 0}, {2, 10, 2}, &host);
  s.Caja("Sombrero", {0, 10, 0}, {4, 4, 4}, &host);
  engine::Transform& nubaro = s.Guia({20, 0, 0}, {2, 5, 2});
  s.Caja("Mochila", {20, 2, 0}, {3, 3, 3}, &nubaro);
  engine::GameObject* mapa = w.engine().CreateObject("Map");
  mapa->SetTag("Map");
  // Big enough to pass both size limits, so its size is not what keeps it out.
  mapa->transform().SetLocalScale({100, 5, 100});
  mapa->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  mapa->AddComponent<engine::MeshRenderer>();

  s.Caja("Edificio", {0, 0, -30}, {10, 20, 10});
  s.Caja("Farola", {5, 0, -10}, {0.3f, 1.0f, 0.3f});  // below 0.12 of the host's height
  // The 10-high model sets the limits at 1.2 for height and 3.5 for the diagonal. This box is high
  // enough, but its diagonal over all three axes is 3.36; the next one, 3.2 long, has 3.54 and
  // counts.
  s.Caja("Banco", {-5, 0, -10}, {3, 1.5f, 0.2f});     // its diagonal below 0.35 of it
  s.Caja("Muro", {-9, 0, -10}, {3.2f, 1.5f, 0.2f});
  s.Caja("Estatua", {9, 0, -10}, {2, 6, 2}, nullptr, 0, true);
  s.RendererDe(s.Caja("Apagada", {0, 0, -40}, {10, 20, 10}))->SetEnabled(false);
  s.Caja("Oculta", {0, 0, -50}, {10, 20, 10}).gameObject().SetActive(false);
  engine::GameObject* cartel = w.engine().CreateObject("Cartel");
  cartel->transform().SetPosition({0, 10, -20});
  cartel->AddComponent<engine::SpriteRenderer>()->size = {20, 20};
  w.engine().CreateObject("Ruta")->AddComponent<engine::LineRenderer>()->SetPositions({{0, 0, -20}, {0, 40, -20}});
  engine::GameObject* estela = w.engine().CreateObject("Estela");
  // The long time keeps the trail's first points alive while the loop raises it to y 40, one step
  // per move.
  estela->AddComponent<engine::TrailRenderer>()->time = 100;
  for (int i = 0; i <= 4; ++i) {
    estela->transform().SetPosition({0, 10.0f * static_cast<float>(i), -20});
    w.Step();
  }

  s.Medir(modelo);
  d.RecolectarOclusores(&modelo);
  std::set<std::string> nombres;
  for (const auto& r : d.oclusores) {
    // A renderer below another object is listed under its parent's name, a root one under its own.
    const engine::Transform* t = r->transform().parent();
    nombres.insert(t ? t->gameObject().name() : r->gameObject().name());
  }
  EXPECT_EQ(nombres, (std::set<std::string>{"Edificio", "Muro", "Estatua"}));
  ASSERT_EQ(d.cajasPersonajes.size(), 1u);
  engine::Bounds guia;
  ASSERT_TRUE(DialogueCameraDirector::BoundsVisibles(&nubaro, guia));
  EXPECT_EQ(d.cajasPersonajes[0].center, guia.center);
  EXPECT_EQ(d.cajasPersonajes[0].extents, guia.extents * 0.85f);

  d.RecolectarOclusores(&nubaro);
  EXPECT_TRUE(d.cajasPersonajes.empty()) << "the guide never blocks its own view";
  // The three above plus the model and hat. The size limits still come from the 10-high model:
  // against the guide's height of 5, Banco would pass as well and make six.
  EXPECT_EQ(d.oclusores.size(), 5u) << "the host's model and hat hide the guide";
}

// A plank 10 long, 4 high and 0.2 thick turned 45 degrees fills only a
// diagonal of its world box.
TEST_F(DialogueOcclusionTest, AThinTurnedPlankBlocksOnlyWhereItIs) {
  const struct {
    const char* name;
    bool skinned;
    // The plank's world box reaches about 3.6 from its centre in x and z. A point 2 along the
    // normal and 3 along the length lies 3.5 and 0.7 out on those axes: inside that box, yet 1.9
    // from the plank's face.
    float desdeN, desdeD, hastaN, hastaD;  // ends, along the plank's normal and its length
    bool tapado;
  } rows[] = {
      {"across its middle", false, -5, 0, 5, 0, true},
      {"along it, 0.05 off its middle", false, 0.05f, -3, 0.05f, 3, true},
      {"along it, 2 off, through the empty corner of its world box", false, 2, -3, 2, 3, false},
      {"the same for a skinned plank, tested by its world box", true, 2, -3, 2, 3, true},
      {"stopping short of it", false, -5, 0, -0.5f, 0, false},
      {"no length at all, inside it", false, 0, 0, 0, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    engine::Transform& tablon = s.Caja("Tablon", {3, 0, 4}, {10, 4, 0.2f}, nullptr, 45, row.skinned);
    engine::Renderer* r = test::FramingScene::RendererDe(tablon);
    // Filled by hand so that only this plank is tested and the size limits play no part.
    d.oclusores = {r};
    d.cajasPersonajes.clear();
    const Vector3 c = r->bounds().center;
    const Vector3 n = tablon.rotation() * Vector3::forward(), l = tablon.rotation() * Vector3::right();
    const Vector3 desde = c + n * row.desdeN + l * row.desdeD, hasta = c + n * row.hastaN + l * row.hastaD;
    EXPECT_EQ(d.SegmentoTapado(desde, hasta), row.tapado);
    w.engine().DestroyImmediate(&tablon.gameObject());
  }
}

TEST_F(DialogueOcclusionTest, TheGuideBlocksAnotherSpeakerWithATolerance) {
  engine::Transform& hablante = Hablante();
  s.Guia({0, 0, -10}, {2, 4, 2});
  d.RecolectarOclusores(&hablante);
  ASSERT_TRUE(d.oclusores.empty());
  ASSERT_EQ(d.cajasPersonajes.size(), 1u);
  // Along x at the guide's middle height, 0.8 and 0.9 in front of its centre:
  // inside its box (half depth 1), but only the first within 0.85 of it.
  EXPECT_TRUE(d.SegmentoTapado({-5, 2, -10.8f}, {5, 2, -10.8f}));
  EXPECT_FALSE(d.SegmentoTapado({-5, 2, -10.9f}, {5, 2, -10.9f}));
  // Shrunk to 0.85, the guide's box tops out at 2 + 2 * 0.85 = 3.7 and blocks the same two lines
  // as a pillar 3.6 high.
  EXPECT_EQ(d.PuntosTapados(&hablante, Quaternion::identity()), 2) << "it hides the speaker's lower half";
  // Two lines are blocked and other headings are free, yet yaw 0 stays: with oclusores empty, no
  // other heading is tried.
  EXPECT_NEAR(d.ElegirYaw(&hablante, 0), 0, 1e-3) << "the guide alone starts no search";
}

}  // namespace
}  // namespace kemu
