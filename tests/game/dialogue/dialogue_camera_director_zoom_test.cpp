// The director's zoom around a dialogue: the approach takes the map from the
// player's zoom to the dialogue zoom whatever the player does meanwhile; the
// return brings it back unless the player takes it (a pinch during the blend,
// a finger resting as it starts), and an end during the zoom change brings it
// back without the camera ever leaving the orbit.
#include <gtest/gtest.h>

#include "tests/game/dialogue/dialogue_camera_director_fixture.h"

namespace kemu {
namespace {

constexpr float kZoomJugador = 18;
constexpr double kAcercamiento = 0.45 + 0.1 + 0.7;  // zoom change, a frame, blend

class DialogueCameraDirectorZoomTest : public test::DialogueCameraDirectorTest {
 protected:
  void SetUp() override {
    DialogueCameraDirectorTest::SetUp();
    w.map->SetZoom(kZoomJugador);
    AddDirector([](DialogueCameraDirector& c) { c.esperaTilesTrasZoom = 0; });
  }
  // The host stands far enough from the map's centre for its dialogue zoom
  // to be lowered below 20 (a few tenths above the player's).
  float Objetivo() const { return d->ZoomObjetivoPara(&host.object->transform()); }
  void Encuadrado() {
    const float objetivo = Objetivo();
    ASSERT_GT(objetivo, kZoomJugador + 0.2f);
    Hablar(host);
    w.StepFor(kAcercamiento);
    ASSERT_EQ(d->Blend(), 1);
    ASSERT_NEAR(w.map->zoom(), objetivo, 1e-4f);
  }
  // Steps until the return is over; it must end with the camera back on the orbit.
  void HastaElMapa() {
    ASSERT_TRUE(w.StepUntil([&] { return !d->ControlaLaCamara(); }, 200));
    EXPECT_TRUE(w.orbit->enabled());
    EXPECT_FALSE(d->CameraOverrideActive());
    EXPECT_LT(engine::Vector3::Distance(Camara().position(), orbitPos), 0.01f) << "the blend completed";
  }
};

TEST_F(DialogueCameraDirectorZoomTest, APinchDuringTheApproachDoesNotStopTheZoomChange) {
  const float objetivo = Objetivo();
  Hablar(host);
  w.StepFor(0.2);
  const float aMitad = w.map->zoom();
  ASSERT_GT(aMitad, kZoomJugador);
  ASSERT_LT(aMitad, objetivo - 0.05f);
  Dedo(engine::TouchPhase::Began);
  w.map->SetZoom(kZoomJugador - 0.5f);  // the pinch pulls the other way
  w.StepFor(0.3);
  EXPECT_NEAR(w.map->zoom(), objetivo, 1e-4f);
  Dedo(engine::TouchPhase::Ended);
  w.StepFor(0.8);
  EXPECT_EQ(d->Blend(), 1);
  EXPECT_NEAR(w.map->zoom(), objetivo, 1e-4f);
}

TEST_F(DialogueCameraDirectorZoomTest, APinchDuringTheReturnKeepsThePlayersZoomAndTheBlendCompletes) {
  Encuadrado();
  Callar();
  w.StepFor(0.2);
  ASSERT_LT(w.map->zoom(), d->ZoomObjetivoActivo() - 0.05f) << "the zoom goes back with the camera";
  Dedo(engine::TouchPhase::Began);
  w.map->SetZoom(19.5f);
  w.Step();
  Dedo(engine::TouchPhase::Ended);
  HastaElMapa();
  EXPECT_NEAR(w.map->zoom(), 19.5f, 1e-4f) << "where the player put it";
  w.StepFor(1);
  EXPECT_NEAR(w.map->zoom(), 19.5f, 1e-4f);
}

TEST_F(DialogueCameraDirectorZoomTest, AFingerRestingAsTheReturnStartsStopsTheZoomRestore) {
  Encuadrado();
  const float dialogo = w.map->zoom();
  Dedo(engine::TouchPhase::Began);
  w.Step();
  Callar();
  HastaElMapa();
  EXPECT_NEAR(w.map->zoom(), dialogo, 1e-4f) << "the dialogue zoom, the player's now";
  Dedo(engine::TouchPhase::Ended);
  w.StepFor(1);
  EXPECT_NEAR(w.map->zoom(), dialogo, 1e-4f);
}

TEST_F(DialogueCameraDirectorZoomTest, AnEndDuringTheZoomChangeLeavesTheOrbitOnAndAnimatesTheZoomBack) {
  Hablar(host);
  w.StepFor(0.2);
  const float alTerminar = w.map->zoom();
  ASSERT_GT(alTerminar, kZoomJugador + 0.05f);
  Callar();
  float previo = alTerminar;
  int pasos = 0;
  for (; d->ControlaLaCamara() && pasos < 100; ++pasos) {
    ASSERT_TRUE(w.orbit->enabled()) << "frame " << pasos;
    ASSERT_FALSE(d->CameraOverrideActive());
    w.Step();
    EXPECT_LE(w.map->zoom(), previo + 1e-5f);
    previo = w.map->zoom();
  }
  EXPECT_GT(pasos, 20) << "animated over the zoom's duration, not set at once";
  EXPECT_NEAR(w.map->zoom(), kZoomJugador, 1e-4f);
  EXPECT_TRUE(w.orbit->enabled());
  EXPECT_LT(engine::Vector3::Distance(Camara().position(), orbitPos), 0.01f);
}

}  // namespace
}  // namespace kemu
