// The dialogue camera's framing geometry on scenes of boxes: where the camera
// stands for a speaker, how big a speaker counts, a host's building settings,
// the guide beside a host, the dialogue box's top and the map mesh.
//
// The director lives on an inactive object: only its geometry runs, never its
// sequences.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "engine/templates/object_template.h"
#include "engine/templates/template_instantiator.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/encuadre_dialogo.h"
#include "game/dialogue/host_character_rig.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_host_character.h"
#include "tests/game/dialogue/dialogue_camera_framing_scene.h"
#include "tests/game/dialogue/dialogue_box_fixture.h"
#include "tests/support/geometry_expect.h"

namespace kemu {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test::FramingScene;

// The fitted distance of a 10 high speaker at 42 degrees, the box top at 0.3
// (free 0.7) and the hosts' share 0.84.
constexpr float kAjustada = 22.1524f;

class DialogueFramingTest : public ::testing::Test {
 protected:
  test::TestWorld w;
  FramingScene s{w.engine()};
};

TEST_F(DialogueFramingTest, TheFramedPointShowsAtTheAnchorAtTheChosenDistance) {
  DialogueCameraDirector& d = s.director();
  d.frameAboveDialoguePanel = false;
  const struct {
    float yaw, pitch;
    int width, height;
    float ax, ay, distance;
  } rows[] = {
      {0, 0, 1080, 1920, 0.5f, 0.5f, 10},      {35, 28, 1080, 1920, 0.5f, 0.62f, 70},
      {-120, 45, 1920, 1080, 0.3f, 0.8f, 5},   {200, 10, 1000, 1000, 0.9f, 0.1f, 250},
      {90, 60, 600, 1800, 0, 1, 0.5f},         {315, -15, 2400, 1080, 1, 0, 40},
  };
  const Vector3 punto{12, 3, -7};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "yaw " << row.yaw << " pitch " << row.pitch << " " << row.width << "x"
                                    << row.height << " anchor " << row.ax << "," << row.ay);
    ASSERT_TRUE(w.engine().device().SetScreenSize(row.width, row.height));
    d.speakerViewportAnchor = {row.ax, row.ay};
    const Quaternion rot = Quaternion::Euler(row.pitch, row.yaw, 0);
    const Vector3 camara = d.ComputeFramedCameraPosition(punto, row.distance, rot);
    const Vector3 vista = s.Vista(camara, rot, punto);
    EXPECT_NEAR(vista.x, row.ax, 1e-4);
    EXPECT_NEAR(vista.y, row.ay, 1e-4);
    EXPECT_NEAR(vista.z, row.distance, 1e-4 * row.distance);
  }
  // Above the box the anchor is the middle of the free space; without a box
  // the last good top (0.3) stands for it.
  d.frameAboveDialoguePanel = true;
  d.speakerViewportAnchor = {0.5f, 0.1f};
  EXPECT_FLOAT_EQ(d.PanelTopViewportY(), 0.3f);
  EXPECT_FLOAT_EQ(d.ResolveAnchorY(), 0.65f);
  EXPECT_FLOAT_EQ(d.lockedPanelTop, -1) << "nothing is held while not focused";
}

TEST_F(DialogueFramingTest, TheDistanceFitsTheSpeakerToItsShare) {
  DialogueCameraDirector& d = s.director();
  const struct {
    const char* name;
    float alto;
    bool guia;
    float distancia;
  } rows[] = {
      {"a host 10 high fills 0.84 of the free 0.7", 10, false, kAjustada},
      {"the guide fills its own 0.41", 10, true, 45.3869f},
      {"a tiny speaker is not closer than 0.5", 0.02f, false, 0.5f},
      {"a huge one is not farther than 600", 400, false, 600},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    engine::Transform* speaker = row.guia ? &s.Guia({0, 0, 0}, {2, row.alto, 2}) : &s.Caja("Hablante", {0, 0, 0},
                                                                                              {2, row.alto, 2});
    s.Medir(*speaker);
    EXPECT_NEAR(d.AltoHablante(speaker), row.alto, 1e-4 * row.alto);
    const Vector3 centro = d.CentroHablante(speaker);
    test::ExpectNear(centro, {0, row.alto / 2, 0}, 1e-4f * row.alto);
    const Vector3 vista = s.Vista(d.ResolveFocusCameraPosition(speaker, Quaternion::identity()), Quaternion::identity(),
                                  centro);
    EXPECT_NEAR(vista.z, row.distancia, 0.01f);
    EXPECT_NEAR(vista.y, 0.65f, 1e-4);
    w.engine().DestroyImmediate(&speaker->gameObject());
  }
}

TEST_F(DialogueFramingTest, AnUnmeasuredSpeakerIsFramedFromItsFeet) {
  DialogueCameraDirector& d = s.director();
  engine::Transform& speaker = s.Vacio("SinModelo", {4, 1, 4});
  s.Medir(speaker);
  EXPECT_FALSE(d.speakerMedido);
  EXPECT_EQ(d.AltoHablante(&speaker), 0);
  const Vector3 centro = d.CentroHablante(&speaker);
  test::ExpectNear(centro, {4, 15, 4});
  const Quaternion rot = Quaternion::identity();
  const Vector3 camara = d.ResolveFocusCameraPosition(&speaker, rot);
  EXPECT_NEAR(s.Vista(camara, rot, centro).z, 70, 1e-3);
  // The sight lines span a height of 28: a slab 2 in front of the speaker
  // between 8 and 14 above its middle meets only the top one (0.4 of 28 above).
  s.Caja("Losa", {4, 15 + 8, 2}, {20, 6, 0.5f});
  d.RecolectarOclusores(&speaker);
  EXPECT_EQ(d.PuntosTapados(&speaker, rot), 1);
}

TEST_F(DialogueFramingTest, TheMeasurementFollowsTheSpeakerAsTheZoomRescalesIt) {
  DialogueCameraDirector& d = s.director();
  engine::Transform& host = s.Vacio("Anfitrion", {0, 0, 0});
  s.Caja("Cuerpo", {0, 0, 0}, {1, 2, 1}, &host);
  s.Medir(host);
  host.SetLocalScale({3, 3, 3});
  host.SetPosition({10, 0, 5});
  EXPECT_NEAR(d.AltoHablante(&host), 6, 1e-4);
  test::ExpectNear(d.CentroHablante(&host), {10, 3, 5});
  // Another speaker than the live one is not measured.
  d.liveSpeaker.Reset();
  test::ExpectNear(d.CentroHablante(&host), {10, 14, 5});
}

// A host 10 high at its building; the building's settings shape the shot.
TEST_F(DialogueFramingTest, AHostsBuildingSettingsPullTheCameraBackAndTurnIt) {
  DialogueCameraDirector& d = s.director();
  const struct {
    const char* name;
    float alejamiento, giro, inclinacion;
    float configAlejamiento, configGiro, configInclinacion;
  } rows[] = {
      {"nothing set: the director's defaults", 0, 0, -1, 1.5f, 0, -1},
      {"a pull-back below 1 is raised to 1", 0.5f, 0, 0, 1, 0, -1},
      {"2.5 and a turn and a tilt", 2.5f, -35, 25, 2.5f, -35, 25},
      {"a turn of 0.005 is no turn", 1, 0.005f, 0, 1, 0, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto def = std::make_shared<BuildingDefinition>();
    def->camaraDialogoAlejamiento = row.alejamiento;
    def->camaraDialogoGiro = row.giro;
    def->camaraDialogoInclinacion = row.inclinacion;
    engine::Transform& host = s.Anfitrion({0, 0, 0}, 10, def);
    s.Medir(host);
    EXPECT_FLOAT_EQ(d.configAlejamiento, row.configAlejamiento);
    EXPECT_FLOAT_EQ(d.configGiro, row.configGiro);
    EXPECT_FLOAT_EQ(d.configInclinacion, row.configInclinacion);
    // The point rises 0.18 of the height for each unit of pull-back above 1.
    const Vector3 punto{0, 5 + 10 * 0.18f * (row.configAlejamiento - 1), 0};
    const Vector3 vista = s.Vista(d.ResolveFocusCameraPosition(&host, Quaternion::identity()), Quaternion::identity(),
                                  punto);
    EXPECT_NEAR(vista.x, 0.5f, 1e-4);
    EXPECT_NEAR(vista.y, 0.65f, 1e-4);
    EXPECT_NEAR(vista.z, kAjustada * row.configAlejamiento, 0.01f);
    w.engine().DestroyImmediate(host.gameObject().GetComponent<RouteHostCharacter>()->building.get());
    w.engine().DestroyImmediate(&host.gameObject());
  }
  // A framed building never takes a host's settings.
  auto lejos = std::make_shared<BuildingDefinition>();
  lejos->camaraDialogoAlejamiento = 3;
  engine::Transform& host = s.Anfitrion({0, 0, 0}, 10, lejos);
  d.enfoqueEdificio = true;
  d.LeerConfigCamara(&host);
  EXPECT_FLOAT_EQ(d.configAlejamiento, 1);
}

TEST_F(DialogueFramingTest, WhatCountsForASpeakersHeight) {
  DialogueCameraDirector& d = s.director();
  const auto alto = [&](engine::Transform& t) {
    s.Medir(t);
    return d.AltoHablante(&t);
  };
  // A framed building 40 wide, 20 deep and 10 high counts by its footprint.
  engine::Transform& edificio = s.Caja("Edificio", {0, 0, 0}, {40, 10, 20});
  d.enfoqueEdificio = true;
  EXPECT_NEAR(alto(edificio), 30, 1e-4);
  EXPECT_FLOAT_EQ(d.HeightFractionFor(&edificio), d.fraccionEdificio);
  d.enfoqueEdificio = false;
  EXPECT_NEAR(alto(edificio), 10, 1e-4);

  // A host with a staff 16 high beside its 10 high body; the staff listed
  // on the host (or on its model) leaves the height to the body.
  engine::Transform& host = s.Vacio("Abanderado", {50, 0, 0});
  s.Caja("Cuerpo", {50, 0, 0}, {2, 10, 2}, &host);
  engine::Transform& asta = s.Caja("Asta", {51.5f, 0, 0}, {0.1f, 16, 0.1f}, &host);
  EXPECT_NEAR(alto(host), 16, 1e-4);
  auto* encuadre = host.gameObject().AddComponent<EncuadreDialogo>();
  encuadre->ignorarAlMedir.emplace_back(FramingScene::RendererDe(asta));
  EXPECT_NEAR(alto(host), 10, 1e-4);
  test::ExpectNear(d.CentroHablante(&host), {50, 5, 0});
  EXPECT_FALSE(encuadre->Ignora(nullptr));

  // Lines, trails and sprites are drawn with the host but are no body.
  engine::GameObject* linea = w.engine().CreateObject("Ruta", &host);
  linea->AddComponent<engine::LineRenderer>()->SetPositions({{50, 0, 0}, {50, 40, 0}});
  engine::GameObject* cartel = w.engine().CreateObject("Cartel", &host);
  cartel->transform().SetPosition({50, 20, 0});
  cartel->AddComponent<engine::SpriteRenderer>()->size = {20, 20};
  engine::GameObject* estela = w.engine().CreateObject("Estela", &host);
  auto* trail = estela->AddComponent<engine::TrailRenderer>();
  trail->time = 100;
  for (int i = 0; i <= 4; ++i) {
    estela->transform().SetPosition({50, 10.0f * static_cast<float>(i), 0});
    w.Step();
  }
  EXPECT_NEAR(alto(host), 10, 1e-4);
  engine::Bounds visibles;
  ASSERT_TRUE(DialogueCameraDirector::BoundsVisibles(&host, visibles));
  EXPECT_NEAR(visibles.size().y, 16, 1e-4) << "the visible box counts every body, the staff too";

  // The share: the guide's own, scaled by the character's setting.
  encuadre->escalaFraccion = 0.5f;
  EXPECT_FLOAT_EQ(d.HeightFractionFor(&host), 0.42f);
  encuadre->escalaFraccion = 0;
  EXPECT_FLOAT_EQ(d.HeightFractionFor(&host), 0.84f) << "a share scale of 0 is no setting";
  engine::Transform& guia = s.Guia({-30, 0, 0}, {1, 5, 1});
  EXPECT_FLOAT_EQ(d.HeightFractionFor(&guia), 0.41f);
  d.nubaroAjustesPropios = false;
  EXPECT_FLOAT_EQ(d.HeightFractionFor(&guia), 0.84f);
}

TEST_F(DialogueFramingTest, TheSampleStandardBearerIsFramedWithoutHisFlag) {
  auto bruno = engine::LoadAsset<engine::ObjectTemplate>("KeMuCharacters/bruno");
  ASSERT_TRUE(bruno.ok()) << bruno.error;
  engine::GameObject* host = engine::Instantiate(w.engine(), *bruno.asset);
  HostCharacterRig::Attach(*host, nullptr);
  HostCharacterRig::Attach(*host, nullptr);
  const auto* encuadre = host->GetComponent<EncuadreDialogo>();
  ASSERT_NE(encuadre, nullptr);
  EXPECT_EQ(encuadre->ignorarAlMedir.size(), 3u) << "staff and flag, listed once however often attached";
  engine::Bounds todo;
  ASSERT_TRUE(DialogueCameraDirector::BoundsVisibles(&host->transform(), todo));
  s.Medir(host->transform());
  EXPECT_NEAR(s.director().AltoHablante(&host->transform()), 1.7f, 1e-4) << "feet to the top of the head";
  EXPECT_GT(todo.size().y, 2.1f) << "the staff stands above the head";
}

// The guide beside a host 10 high (h): within 2.2 h it joins the shot.
TEST_F(DialogueFramingTest, TheGuideBesideAHostJoinsTheShot) {
  DialogueCameraDirector& d = s.director();
  engine::Transform& host = s.Caja("Hablante", {0, 0, 0}, {2, 10, 2});
  engine::Transform& guia = s.Guia({15, 0, 0}, {2, 5, 2});
  s.Medir(host);
  const Quaternion rot = Quaternion::identity();
  // Halfway toward the guide; its half width (1) is below 0.3 h, so 3 + 15/2
  // with a 12 % margin must fit the half width of the view.
  const float aspecto = s.camera().aspect();
  const float t = std::tan(21 * std::numbers::pi_v<float> / 180);
  const float necesaria = (3 + 7.5f) * 1.12f / (t * aspecto);
  Vector3 camara = d.ResolveFocusCameraPosition(&host, rot);
  Vector3 vista = s.Vista(camara, rot, {7.5f, 5, 0});
  EXPECT_NEAR(vista.x, 0.5f, 1e-4);
  EXPECT_NEAR(vista.z, necesaria, 1e-3 * necesaria);
  for (const Vector3& borde : {Vector3{-1, 5, 0}, Vector3{16, 2.5f, 0}}) {
    const float x = s.Vista(camara, rot, borde).x;
    EXPECT_GT(x, 0.05f);
    EXPECT_LT(x, 0.95f);
  }
  // At 2.5 h the guide is left out of the framing.
  guia.SetPosition({25, 0, 0});
  camara = d.ResolveFocusCameraPosition(&host, rot);
  vista = s.Vista(camara, rot, {0, 5, 0});
  EXPECT_NEAR(vista.x, 0.5f, 1e-4);
  EXPECT_NEAR(vista.z, kAjustada, 0.01f);
  d.encuadrarParejaConNubaro = false;
  guia.SetPosition({15, 0, 0});
  EXPECT_NEAR(s.Vista(d.ResolveFocusCameraPosition(&host, rot), rot, {0, 5, 0}).z, kAjustada, 0.01f);
}

TEST_F(DialogueFramingTest, TheMapMeshIsMeasuredFromItsBox) {
  DialogueCameraDirector& d = s.director();
  Vector3 centro;
  float mitad = 0;
  EXPECT_FALSE(d.TryGetMapMesh(centro, mitad)) << "no map yet";
  engine::GameObject* mapa = w.engine().CreateObject("Map");
  mapa->SetTag("Map");
  EXPECT_FALSE(d.TryGetMapMesh(centro, mitad)) << "a map without a mesh";
  engine::Transform& suelo = s.Caja("Suelo", {5, 0, -3}, {100, 0, 60}, &mapa->transform());
  ASSERT_TRUE(d.TryGetMapMesh(centro, mitad)) << "looked for again once it is there";
  test::ExpectNear(centro, {5, 0, -3});
  EXPECT_FLOAT_EQ(mitad, 30);
  suelo.SetLocalScale({0.00005f, 1, 1});
  EXPECT_FALSE(d.TryGetMapMesh(centro, mitad)) << "thinner than 0.01 across";
}

// --- the dialogue box's top --------------------------------------------------------------------

class DialogueFramingPanelTest : public test::DialogueBoxFixture {
 protected:
  std::unique_ptr<FramingScene> s;
  void SetUp() override {
    DialogueBoxFixture::SetUp();
    s = std::make_unique<FramingScene>(w.engine());
  }
};

// Driven by the map scene's own box: a portrait raises its top above the
// panel's 0.3.
TEST_F(DialogueFramingPanelTest, TheLastGoodTopStandsInAndTheFirstIsHeldWhileFocused) {
  DialogueCameraDirector& d = s->director();
  EXPECT_FLOAT_EQ(d.PanelTopViewportY(), 0.3f) << "the box hidden: the last good value, 0.3 at first";
  auto retrato = test::MakeDialogue({"con retrato", "otra"});
  retrato->characterSprite = engine::Sprite::Whole(std::make_shared<engine::Texture2D>(2, 2));
  Start(retrato);
  float enCaja = 0;
  ASSERT_TRUE(box->TryGetPanelTopViewportY(enCaja));
  ASSERT_GT(enCaja, 0.35f);
  EXPECT_FLOAT_EQ(d.PanelTopViewportY(), enCaja);
  EXPECT_FLOAT_EQ(d.lockedPanelTop, -1) << "nothing is held while not focused";
  m->ForceEndDialogue();
  w.Step();
  EXPECT_FLOAT_EQ(d.PanelTopViewportY(), enCaja) << "the box hidden: the last good value";

  Start(retrato);
  d.focusActive = true;
  EXPECT_FLOAT_EQ(d.PanelTopViewportY(), enCaja);
  EXPECT_FLOAT_EQ(d.lockedPanelTop, enCaja);
  EXPECT_FLOAT_EQ(d.ResolveAnchorY(), std::clamp(enCaja + (1 - enCaja) / 2, 0.5f, 0.85f));
  // The portrait goes: the box now reads 0.3, the framing keeps its top.
  E("portrait").AddToClassList(DialogueToolkitPresenter::HiddenClass);
  w.Step();
  float ahora = 0;
  ASSERT_TRUE(box->TryGetPanelTopViewportY(ahora));
  ASSERT_NEAR(ahora, 0.3f, 1e-3);
  EXPECT_FLOAT_EQ(d.PanelTopViewportY(), enCaja);

  d.frameAboveDialoguePanel = false;
  d.speakerViewportAnchor = {0.5f, 1.4f};
  EXPECT_EQ(d.PanelTopViewportY(), 0);
  EXPECT_FLOAT_EQ(d.ResolveAnchorY(), 1) << "the set anchor, clamped";
}

}  // namespace
}  // namespace kemu
