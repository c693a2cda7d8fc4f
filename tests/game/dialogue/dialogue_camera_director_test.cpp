// The dialogue camera's sequencing on a small map scene: the approach and the
// return, a second dialogue during the return, an orbit others switched off,
// the watchdogs, the occlusion re-check, reduced motion, the building framed
// for a speaker without a model and a fault inside a step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "game/map/geo_anchored_building.h"

#include "game/core/kemu_accessibility.h"
#include "game/map/nubaro_espacio_personal.h"
#include "tests/game/dialogue/dialogue_camera_director_fixture.h"

namespace kemu {
namespace {

using test::DialogueCameraDirectorTest;

// A body whose mesh cannot be measured (its data broken in memory) at the one
// moment the approach measures its speaker: the zoom reached, the camera not
// yet taken. It fails once; later readers find it whole.
class CuerpoQueFalla : public engine::MeshRenderer {
 public:
  mutable const DialogueCameraDirector* director = nullptr;  // measuring is const; the fault is spent by it

 protected:
  engine::Bounds ComputeLocalBounds() const override {
    if (director != nullptr && director->ZoomDialogoListo() && !director->CameraOverrideActive()) {
      director = nullptr;
      throw std::runtime_error("malla ilegible");
    }
    return MeshRenderer::ComputeLocalBounds();
  }
};

TEST_F(DialogueCameraDirectorTest, ApproachFramesTheSpeakerAndTheReturnGivesTheCameraBackToTheOrbit) {
  AddDirector();
  EXPECT_NE(NubaroEspacioPersonal::Instance(), nullptr) << "added by the director when the scene has none";
  Hablar(host);
  EXPECT_TRUE(d->EnDialogo());
  EXPECT_EQ(d->HablanteActual(), &host.object->transform());
  EXPECT_FALSE(d->EnfocaEdificio());
  // The zoom is already where it should be: no tile wait, the blend starts in this frame.
  EXPECT_TRUE(d->CameraOverrideActive());
  EXPECT_GT(d->Blend(), 0);
  EXPECT_FALSE(w.orbit->enabled());

  w.StepFor(0.7);
  EXPECT_EQ(d->Blend(), 1);
  EXPECT_NEAR(w.camera->fieldOfView, d->zoomFieldOfView, 1e-4f);
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), Encuadre(host)), 0.01f);
  EXPECT_TRUE(d->ControlaLaCamara());

  Callar();
  EXPECT_FALSE(d->EnDialogo());
  EXPECT_EQ(d->HablanteActual(), nullptr);
  EXPECT_TRUE(d->ControlaLaCamara()) << "the return runs";
  EXPECT_FALSE(w.orbit->enabled());
  w.StepFor(0.7);
  EXPECT_FALSE(d->ControlaLaCamara());
  EXPECT_TRUE(w.orbit->enabled());
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), orbitPos), 0.01f);
  EXPECT_NEAR(w.camera->fieldOfView, 60, 1e-4f);
  EXPECT_FALSE(w.log.contains("[DialogueCameraDirector] Una secuencia"));
}

TEST_F(DialogueCameraDirectorTest, ASecondDialogueDuringTheReturnBlendsOnFromTheCurrentPose) {
  test::HablanteDePrueba otro = w.AddHost("Otro", {-30, 0, -10});
  w.map->SetZoom(18);
  AddDirector([](DialogueCameraDirector& c) { c.esperaTilesTrasZoom = 0; });
  Hablar(host);
  w.StepFor(0.45 + 0.1 + 0.7);  // zoom change, a frame, blend
  const float zoomDialogo = w.map->zoom();
  ASSERT_GT(zoomDialogo, 18.1f);
  Callar();
  w.StepFor(0.25);
  EXPECT_LT(w.map->zoom(), zoomDialogo - 0.05f) << "the zoom goes back with the camera";
  const engine::Vector3 aMitad = Camara().position();
  ASSERT_GT(engine::Vector3::Distance(aMitad, orbitPos), 1) << "still on the way back";
  Hablar(otro);
  w.Step();
  // One frame of a 0.65 s blend moves the camera a little, never back to the orbit's pose.
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), aMitad), 3);
  w.StepFor(0.45 + 0.1 + 0.7);
  EXPECT_EQ(d->HablanteActual(), &otro.object->transform());
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), Encuadre(otro)), 0.01f);
  Callar();
  w.StepFor(0.7);
  EXPECT_FALSE(d->ControlaLaCamara());
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), orbitPos), 0.01f);
  EXPECT_NEAR(w.camera->fieldOfView, 60, 1e-4f) << "the field of view from before the first dialogue";
  EXPECT_NEAR(w.map->zoom(), 18, 1e-3f) << "and its zoom";
}

TEST_F(DialogueCameraDirectorTest, AnOrbitSwitchedOffByOthersStaysOff) {
  AddDirector();
  w.orbit->SetEnabled(false);
  Hablar(host);
  w.StepFor(0.7);
  Callar();
  w.StepFor(1.5);
  EXPECT_FALSE(w.orbit->enabled());
  EXPECT_FALSE(d->ControlaLaCamara());
  EXPECT_FALSE(w.log.contains("seguia apagado"));
}

TEST_F(DialogueCameraDirectorTest, AMissedEndReturnsTheCameraHalfASecondLaterWithAWarning) {
  AddDirector();
  d->HandleDialogueStarted(host.dialogue);  // the manager itself runs no dialogue
  w.StepFor(0.45);
  EXPECT_TRUE(d->EnDialogo());
  EXPECT_FALSE(w.log.contains("El dialogo termino sin avisar"));
  w.StepFor(0.1);
  EXPECT_TRUE(w.log.contains(
      "[DialogueCameraDirector] El dialogo termino sin avisar (OnDialogueEnded no llego): se regresa la camara al "
      "mapa."));
  EXPECT_FALSE(d->EnDialogo());
  w.StepFor(0.7);
  EXPECT_FALSE(d->ControlaLaCamara());
  EXPECT_TRUE(w.orbit->enabled());
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), orbitPos), 0.01f);
}

TEST_F(DialogueCameraDirectorTest, AnOccluderMovingInMovesTheCameraWithinTheRecheckInterval) {
  AddDirector();
  Hablar(host);
  w.StepFor(0.8);
  const engine::Quaternion antes = d->RotacionEncuadre();
  const engine::Vector3 centro = d->CentroHablante(&host.object->transform());
  const engine::Vector3 camara = Camara().position();
  ASSERT_EQ(d->PuntosTapados(&host.object->transform(), antes), 0);
  // A block in the line of sight, a fifth of the way to the camera, as tall as the host.
  const engine::Vector3 medio = centro + (camara - centro) * 0.2f;
  const float alto = d->AltoHablante(&host.object->transform());
  w.AddBox("Bloque", medio, {0.3f * alto, alto, 0.3f * alto});
  w.StepFor(0.75 + 0.7);
  const engine::Quaternion despues = d->RotacionEncuadre();
  EXPECT_GT(std::fabs(engine::DeltaAngle(antes.eulerAngles().y, despues.eulerAngles().y)), 1);
  d->RecolectarOclusores(&host.object->transform());
  EXPECT_GT(d->PuntosTapados(&host.object->transform(), antes), 0);
  EXPECT_LT(d->PuntosTapados(&host.object->transform(), despues),
            d->PuntosTapados(&host.object->transform(), antes));
  EXPECT_EQ(d->Blend(), 1);
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), Encuadre(host)), 0.01f);
}

TEST_F(DialogueCameraDirectorTest, ReducedMotionCapsTheFourDurationsAndOffRestoresThem) {
  AddDirector();
  KemuAccessibility::SetReducirMovimiento(true);
  ASSERT_TRUE(KemuAccessibility::ReducirMovimiento());
  Hablar(host);
  for (float dur : {d->transitionDuration, d->duracionZoom, d->duracionGiroPersonaje, d->playerRotationDuration})
    EXPECT_LE(dur, 0.1f);
  w.StepFor(0.1 + test::DialogueCameraWorld::kDt);
  EXPECT_EQ(d->Blend(), 1);
  Callar();
  w.StepFor(0.2);
  EXPECT_FALSE(d->ControlaLaCamara());

  KemuAccessibility::SetReducirMovimiento(false);
  Hablar(host);
  EXPECT_FLOAT_EQ(d->transitionDuration, 0.65f);
  EXPECT_FLOAT_EQ(d->duracionZoom, 0.45f);
  EXPECT_FLOAT_EQ(d->duracionGiroPersonaje, 0.35f);
  EXPECT_FLOAT_EQ(d->playerRotationDuration, 0.35f);
}

TEST_F(DialogueCameraDirectorTest, WithoutAMainCameraTheDirectorWarnsAndStaysOff) {
  w.camera->gameObject().SetActive(false);
  AddDirector();
  EXPECT_TRUE(w.log.contains("[DialogueCameraDirector] No hay"));
  EXPECT_TRUE(w.log.contains("en la escena -- el acercamiento de camara queda desactivado."));
  EXPECT_FALSE(d->enabled());
  Hablar(host);
  EXPECT_FALSE(d->EnDialogo());
}

TEST_F(DialogueCameraDirectorTest, ASecondDirectorDestroysItsObject) {
  AddDirector();
  DialogueCameraDirector* primero = d;
  engine::GameObject* o = w.world.engine().CreateObject("Otro director");
  o->AddComponent<DialogueCameraDirector>();
  w.Step();
  EXPECT_EQ(DialogueCameraDirector::Instance(), primero);
  EXPECT_EQ(w.world.engine().FindObjectsOfType<DialogueCameraDirector>().size(), 1u);
}

// A speaker without a model: the route guide's target building is framed
// when it is near enough in metres, world units per metre being the map's.
TEST(DialogueCameraDirectorBuildingTest, ASpeakerWithoutAModelFramesTheTargetBuildingOnlyWithinNinetyMetres) {
  struct Caso {
    float metros;
    bool enfoca;
  };
  for (const Caso c : {Caso{60, true}, Caso{120, false}}) {
    SCOPED_TRACE(c.metros);
    test::DialogueCameraWorld mundo;
    mundo.map->SetZoom(20);
    engine::GameObject* edificio = mundo.AddTargetBuilding(c.metros);
    const float upm = edificio->GetComponent<GeoAnchoredBuilding>()->UnitsPerMeter();
    ASSERT_GT(upm, 1.5f) << "a reach counted in world units would miss the 60 m building";
    const engine::Vector3 p = edificio->transform().position();
    ASSERT_NEAR(std::hypot(p.x, p.z) / upm, c.metros, 1);
    engine::GameObject* o = mundo.world.engine().CreateObject("DialogueCameraDirector");
    auto* director = o->AddComponent<DialogueCameraDirector>();
    mundo.Step();
    const engine::Vector3 antes = mundo.camera->transform().position();

    ASSERT_TRUE(mundo.dialogues->StartDialogue(test::DialogueCameraWorld::Dialogo("Voz sin cuerpo")));
    mundo.StepFor(0.7);
    EXPECT_EQ(director->EnDialogo(), c.enfoca);
    EXPECT_EQ(director->EnfocaEdificio(), c.enfoca);
    EXPECT_EQ(director->HablanteActual(), c.enfoca ? &edificio->transform() : nullptr);
    EXPECT_EQ(director->CameraOverrideActive(), c.enfoca);
    EXPECT_FALSE(director->GiroActivo()) << "a building does not turn";
    if (!c.enfoca) {
      EXPECT_TRUE(mundo.orbit->enabled());
      EXPECT_LT(engine::Vector3::Distance(mundo.camera->transform().position(), antes), 1e-3f);
      EXPECT_FALSE(director->GiroDelJugadorActivo());
    }
  }
}

TEST_F(DialogueCameraDirectorTest, AnExceptionInAStepReleasesTheCameraToTheMapAndTheDialogueGoesOn) {
  engine::GameObject* cuerpo = w.world.engine().CreateObject("Sombrero", &host.object->transform());
  cuerpo->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  auto* falla = cuerpo->AddComponent<CuerpoQueFalla>();
  w.map->SetZoom(18);
  AddDirector([](DialogueCameraDirector& c) { c.esperaTilesTrasZoom = 0; });
  falla->director = d;
  Hablar(host);
  w.StepFor(0.2);  // inside the zoom change
  ASSERT_TRUE(d->ControlaLaCamara());
  w.StepFor(0.4);
  ASSERT_EQ(falla->director, nullptr) << "the approach measured the speaker";
  EXPECT_TRUE(w.log.contains("[DialogueCameraDirector] malla ilegible"));
  EXPECT_TRUE(w.log.contains(
      "[DialogueCameraDirector] Una secuencia de camara fallo: se devuelve la camara al mapa."));
  EXPECT_FALSE(d->CameraOverrideActive());
  EXPECT_FALSE(d->secuencia.IsRunning());
  EXPECT_TRUE(w.orbit->enabled());
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), orbitPos), 0.01f);
  EXPECT_NEAR(w.camera->fieldOfView, 60, 1e-4f);
  EXPECT_TRUE(w.dialogues->IsDialogueActive());
  EXPECT_TRUE(d->EnDialogo()) << "focused while its dialogue runs";

  // Its end still returns cleanly, and the next dialogue is framed again.
  Callar();
  w.StepFor(1);
  EXPECT_FALSE(d->ControlaLaCamara());
  Hablar(host);
  w.StepFor(0.45 + 0.1 + 0.7);
  EXPECT_EQ(d->Blend(), 1);
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), Encuadre(host)), 0.01f);
}

}  // namespace
}  // namespace kemu
