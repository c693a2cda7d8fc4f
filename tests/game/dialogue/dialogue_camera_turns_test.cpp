// The dialogue camera's turns, driven directly: the speaker toward the
// camera and back (a host through its forced rotation), the guide toward
// another speaker, its gaze check and its turn back. The director is
// disabled so that only the operations under test run; each frame steps the
// turn clock and applies the turn, as the director does.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/math.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/routes/route_host_character.h"
#include "tests/support/dialogue_camera_world.h"

namespace kemu::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

Quaternion Yaw(float deg) { return Quaternion::Euler(0, deg, 0); }

::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDeg = 0.1f) {
  const float angle = Quaternion::Angle(a, b);
  if (angle <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations " << angle << " degrees apart";
}

struct TurnsWorld {
  TurnsWorld() {
    host = scene.AddHost("Anfitrion", {20, 0, 0});
    director = scene.world.engine().CreateObject("DialogueCameraDirector")->AddComponent<DialogueCameraDirector>();
    director->SetEnabled(false);
    scene.Step();
  }
  engine::Transform& guide() const { return scene.player->transform(); }
  // The guide as it speaks: its model, below the object tagged "Player".
  engine::Transform& guideModel() const { return scene.guide.object->transform(); }
  engine::Transform& hostT() const { return host.object->transform(); }
  void Frame() {
    scene.Step();
    director->AvanzarRelojDeGiro();
    director->AplicarGiroPersonaje();
  }
  void Frames(double seconds) {
    for (long i = 0; i < std::lround(seconds / DialogueCameraWorld::kDt); ++i) Frame();
  }
  // The guide's look at the host, on the ground plane.
  Quaternion LookAtHost() const {
    Vector3 v = hostT().position() - guide().position();
    v.y = 0;
    return Quaternion::LookRotation(v.normalized());
  }

  DialogueCameraWorld scene;
  HablanteDePrueba host;
  DialogueCameraDirector* director = nullptr;
};

TEST(DialogueCameraTurnsTest, HostTurnsToTheCameraThroughItsForcedRotationAndHandsItBackWhenTheTurnBackEnds) {
  TurnsWorld w;
  RouteHostCharacter& host = *w.host.host;
  const Quaternion own = w.hostT().rotation();  // the host's own, set by itself every frame
  const float camYaw = 100;                     // the camera looks along yaw 100: the host must face yaw 280

  w.director->IniciarGiroHaciaCamara(&w.hostT(), camYaw);
  ASSERT_TRUE(w.director->GiroActivo());
  w.Frames(0.1);
  EXPECT_TRUE(host.rotacionForzadaActiva);
  // Its own placement, run in between, keeps the turn where the director left it.
  const Quaternion applied = w.director->giroActual;
  w.scene.Step();
  EXPECT_TRUE(SameRotation(w.hostT().rotation(), applied));
  w.Frames(0.4);
  EXPECT_TRUE(SameRotation(w.hostT().rotation(), Yaw(camYaw + 180)));
  // Held for the whole dialogue, long after the turn has reached its end.
  w.Frames(2);
  EXPECT_TRUE(host.rotacionForzadaActiva);
  EXPECT_TRUE(SameRotation(w.hostT().rotation(), Yaw(camYaw + 180)));

  w.director->IniciarRegresoDeGiro();
  w.Frame();
  EXPECT_TRUE(host.rotacionForzadaActiva) << "cleared only when the turn back ends";
  EXPECT_TRUE(w.director->GiroRegresando());
  w.Frames(0.4);
  EXPECT_FALSE(host.rotacionForzadaActiva);
  EXPECT_FALSE(w.director->GiroActivo());
  w.scene.Step();
  EXPECT_TRUE(SameRotation(w.hostT().rotation(), own));
}

TEST(DialogueCameraTurnsTest, ATurnOfAnotherSpeakerEndsTheRunningOneAtOnce) {
  TurnsWorld w;
  engine::GameObject* other = w.scene.world.engine().CreateObject("Statue");
  other->transform().SetRotation(Yaw(45));

  // A plain transform gets its rotation back.
  w.director->IniciarGiroHaciaCamara(&other->transform(), 0);
  w.Frames(0.2);
  ASSERT_FALSE(SameRotation(other->transform().rotation(), Yaw(45)));
  w.director->IniciarGiroHaciaCamara(&w.hostT(), 0);
  EXPECT_TRUE(SameRotation(other->transform().rotation(), Yaw(45)));

  // A host cut short resumes its own rotation: its flag drops.
  w.Frames(0.1);
  ASSERT_TRUE(w.host.host->rotacionForzadaActiva);
  w.director->IniciarGiroHaciaCamara(&other->transform(), 0);
  EXPECT_FALSE(w.host.host->rotacionForzadaActiva);
}

TEST(DialogueCameraTurnsTest, ASpeakerWhoseForwardPointsStraightUpOrDownDoesNotTurn) {
  TurnsWorld w;
  engine::GameObject* statue = w.scene.world.engine().CreateObject("Statue");
  for (float pitch : {-90.0f, 90.0f}) {
    SCOPED_TRACE(pitch);
    const Quaternion upright = Quaternion::Euler(pitch, 0, 0);
    statue->transform().SetRotation(upright);
    w.director->IniciarGiroHaciaCamara(&statue->transform(), 120);
    EXPECT_FALSE(w.director->GiroActivo());
    w.Frames(0.5);
    EXPECT_TRUE(SameRotation(statue->transform().rotation(), upright));
  }
}

TEST(DialogueCameraTurnsTest, AHostSpeakingWhileTheGuideTurnsBackFromItsOwnDialogueKeepsTheGuidesFirstRotation) {
  TurnsWorld w;
  const Quaternion before = Yaw(0);
  w.guide().SetRotation(before);

  // The guide's own dialogue: it faces a camera looking along yaw 90 (so yaw 270), then starts back.
  w.director->IniciarGiroHaciaCamara(&w.guideModel(), 90);
  w.Frames(0.5);
  ASSERT_TRUE(SameRotation(w.guide().rotation(), Yaw(270)));
  w.director->IniciarRegresoDeGiro();
  w.Frames(0.1);
  const Quaternion midway = w.guide().rotation();
  ASSERT_FALSE(SameRotation(midway, before, 5));
  ASSERT_FALSE(SameRotation(midway, Yaw(270), 5));

  // A host speaks: the turn back is dropped where it is and the guide turns from there to the host.
  w.director->FacePlayerToward(&w.hostT());
  EXPECT_FALSE(w.director->GiroActivo());
  EXPECT_TRUE(w.director->GiroDelJugadorActivo());
  // It starts from where the turn back stopped (one frame of its own turn already made).
  EXPECT_TRUE(SameRotation(w.guide().rotation(), midway, 5));
  EXPECT_LT(Quaternion::Angle(w.guide().rotation(), w.LookAtHost()), Quaternion::Angle(midway, w.LookAtHost()));
  w.Frames(0.5);
  EXPECT_FALSE(w.director->GiroDelJugadorActivo());
  EXPECT_TRUE(SameRotation(w.guide().rotation(), w.LookAtHost()));

  // The host's dialogue ends: back to the rotation from before the guide's own dialogue.
  w.director->RestorePlayerRotation();
  w.Frames(0.5);
  EXPECT_TRUE(SameRotation(w.guide().rotation(), before));
  EXPECT_FALSE(w.director->hasPlayerOriginalRotation);
}

TEST(DialogueCameraTurnsTest, TheGuideTurnsAgainWithinTheGazeIntervalOnlyWhenItDriftedPastEightDegrees) {
  struct Case {
    float driftDeg;
    bool turnsAgain;
  };
  for (const Case c : {Case{9, true}, Case{7, false}}) {
    SCOPED_TRACE(c.driftDeg);
    TurnsWorld w;
    w.director->focusActive = true;
    w.director->liveSpeaker.Reset(&w.hostT());
    w.director->FacePlayerToward(&w.hostT());
    w.Frames(0.5);
    ASSERT_TRUE(SameRotation(w.guide().rotation(), w.LookAtHost()));

    w.guide().SetRotation(Yaw(c.driftDeg) * w.LookAtHost());
    bool turned = false;
    for (int i = 0; i < static_cast<int>(0.4 / DialogueCameraWorld::kDt) && !turned; ++i) {
      w.Frame();
      w.director->MantenerMiradaDeNubaro();
      turned = w.director->GiroDelJugadorActivo();
    }
    EXPECT_EQ(turned, c.turnsAgain);
    if (c.turnsAgain) {
      w.Frames(0.5);
      EXPECT_TRUE(SameRotation(w.guide().rotation(), w.LookAtHost()));
    }
  }
}

TEST(DialogueCameraTurnsTest, WithoutRotatePlayerToSpeakerTheGuideNeverTurnsForOthers) {
  TurnsWorld w;
  w.director->rotatePlayerToSpeaker = false;
  w.director->focusActive = true;
  w.director->liveSpeaker.Reset(&w.hostT());
  const Quaternion before = Yaw(200);
  w.guide().SetRotation(before);

  w.director->FacePlayerToward(&w.hostT());
  for (int i = 0; i < 60; ++i) {
    w.Frame();
    w.director->MantenerMiradaDeNubaro();
  }
  w.director->RestorePlayerRotation();
  w.Frames(0.5);
  EXPECT_FALSE(w.director->GiroDelJugadorActivo());
  EXPECT_TRUE(SameRotation(w.guide().rotation(), before));
}

}  // namespace
}  // namespace kemu::test
