// The dialogue camera's sequencing on a small map scene: the approach and the
// return, a second dialogue during the return, an orbit others switched off,
// the watchdogs, the occlusion re-check and reduced motion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/scene/game_object.h"
#include "game/core/kemu_accessibility.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/map/map_input_gate.h"
#include "game/map/nubaro_espacio_personal.h"
#include "tests/support/dialogue_camera_world.h"

namespace kemu {
namespace {

class DialogueCameraDirectorTest : public ::testing::Test {
 protected:
  test::DialogueCameraWorld w;
  test::HablanteDePrueba host = w.AddHost("Anfitrion", {0, 0, 25});
  DialogueCameraDirector* d = nullptr;
  engine::Vector3 orbitPos{};

  void SetUp() override {
    w.dialogues->autoAdvanceEnabled = false;  // the tests end each dialogue themselves
    w.map->SetZoom(20);                       // already the dialogue zoom: no zoom change, no tile wait
    w.Step();
    orbitPos = Camara().position();
  }
  DialogueCameraDirector& AddDirector(const std::function<void(DialogueCameraDirector&)>& set = {}) {
    engine::GameObject* o = w.world.engine().CreateObject("DialogueCameraDirector");
    o->SetActive(false);
    d = o->AddComponent<DialogueCameraDirector>();
    if (set) set(*d);
    o->SetActive(true);
    w.Step();
    return *d;
  }
  engine::Transform& Camara() const { return w.camera->transform(); }
  void Hablar(const test::HablanteDePrueba& h) { ASSERT_TRUE(w.dialogues->StartDialogue(h.dialogue)); }
  void Callar() { w.dialogues->ForceEndDialogue(); }
  // The framing the director holds once settled.
  engine::Vector3 Encuadre(const test::HablanteDePrueba& h) const {
    return d->ResolveFocusCameraPosition(&h.object->transform(), d->RotacionEncuadre());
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
  if (!KemuAccessibility::ReducirMovimiento()) GTEST_SKIP() << "reduced motion cannot be switched on in this build";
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

TEST_F(DialogueCameraDirectorTest, TheInputGateSeesTheFramingWhileTheDirectorLives) {
  AddDirector();
  EXPECT_FALSE(MapInputGate::DialogoOAcercamiento());
  d->HandleDialogueStarted(host.dialogue);  // focused with no dialogue on the manager
  EXPECT_TRUE(MapInputGate::DialogoOAcercamiento());
  w.world.engine().Destroy(&d->gameObject());
  w.Step();
  EXPECT_FALSE(MapInputGate::DialogoOAcercamiento());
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

}  // namespace
}  // namespace kemu
