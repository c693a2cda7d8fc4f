// The menu theme across scene changes: kept through menu screens and the map
// scene, left alone by additive loads, faded out at a capped step and started
// again by the next menu scene.

#include "game/core/kemu_music_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/engine.h"
#include "game/core/kemu_audio_manager.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using engine::LoadSceneMode;

// Two seconds of a quiet tone, in memory: the theme the tests loop.
engine::AudioClipPtr Tema() {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "tema";
  clip->channels = 2;
  clip->sourceSampleRate = engine::kMixerSampleRate;
  clip->samples.assign(static_cast<std::size_t>(engine::kMixerSampleRate) * 2 * 2, 0.1f);
  return clip;
}

struct KemuMusicManagerTest : ::testing::Test {
  test::CoreWorld w;
  engine::AudioClipPtr tema = Tema();

  void SetUp() override {
    // Every menu scene carries a manager, as the authors place them.
    for (const char* menu : {"MainMenu", "Login"}) w.AddScene(menu, 0.0, Colocar(tema));
    w.AddScene("GeoLocalization");
    w.AddScene("Minijuego");
    w.AddScene("SinTema", 0.0, Colocar(nullptr));
  }
  static engine::SceneBuilder Colocar(engine::AudioClipPtr clip) {
    return [clip](engine::Engine& e, engine::Scene&) {
      e.CreateObject("Musica")->AddComponent<KemuMusicManager>()->temaAventura = clip;
    };
  }
  void Cargar(const std::string& escena, LoadSceneMode modo = LoadSceneMode::Single) {
    auto op = w.engine().scenes().LoadSceneAsync(escena, modo);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(w.world().StepUntil([&] { return op->isDone(); }, 10)) << escena;
  }
  // Lets the theme play on for a while, whichever way the mixer is driven.
  void Sonar(double segundos) {
    engine::AudioMixer::Of(w.engine()).RenderSecondsForTest(segundos);
    w.world().StepFor(segundos);
  }
  const engine::AudioSource* fuente() { return KemuMusicManager::instancia()->fuente(); }
  float volumenPleno() { return 0.5f * KemuAudioManager::Curva(KemuAudioManager::GeneralVolume()); }
};

TEST_F(KemuMusicManagerTest, MenuToLoginAndBackNeverRestartsTheTheme) {
  w.Boot("MainMenu");
  w.world().Step();
  KemuMusicManager* primero = KemuMusicManager::instancia();
  ASSERT_NE(primero, nullptr);
  ASSERT_TRUE(KemuMusicManager::EstaSonando());
  EXPECT_TRUE(fuente()->loop());
  EXPECT_NEAR(fuente()->volume(), volumenPleno(), 1e-6f);
  double antes = 0;
  for (const char* escena : {"Login", "MainMenu", "Login"}) {
    Sonar(0.3);
    ASSERT_GT(fuente()->time(), antes);
    antes = fuente()->time();
    Cargar(escena);
    EXPECT_EQ(KemuMusicManager::instancia(), primero) << "the copy placed in " << escena << " went away";
    EXPECT_EQ(w.engine().FindObjectsOfType<KemuMusicManager>().size(), 1u);
    EXPECT_TRUE(KemuMusicManager::EstaSonando());
    EXPECT_GE(fuente()->time(), antes) << "restarted on " << escena;
  }
}

TEST_F(KemuMusicManagerTest, MapSceneAndAdditiveLoadsLeaveTheMusicAlone) {
  w.Boot("MainMenu");
  Cargar("GeoLocalization");
  EXPECT_TRUE(KemuMusicManager::EstaSonando());
  Cargar("Minijuego", LoadSceneMode::Additive);
  EXPECT_TRUE(KemuMusicManager::EstaSonando());

  // Faded out by the map's loading screen, an additive load does not bring it back either.
  KemuMusicManager::DetenerConDesvanecido(0);
  w.world().StepFrames(2);
  ASSERT_FALSE(KemuMusicManager::EstaSonando());
  Cargar("Minijuego", LoadSceneMode::Additive);
  EXPECT_FALSE(KemuMusicManager::EstaSonando());
}

TEST_F(KemuMusicManagerTest, AfterAFadeTheNextMenuSceneStartsItFromTheBeginning) {
  w.Boot("MainMenu");
  Sonar(0.5);
  KemuMusicManager::DetenerConDesvanecido(0);  // 0.01 s at least: ends the frame after the first step
  EXPECT_TRUE(KemuMusicManager::EstaSonando());
  EXPECT_FLOAT_EQ(fuente()->volume(), 0);
  w.world().Step();
  EXPECT_FALSE(KemuMusicManager::EstaSonando());
  EXPECT_NEAR(fuente()->volume(), volumenPleno(), 1e-6f) << "the scale is back for the next start";
  KemuMusicManager::DetenerConDesvanecido(1);  // not playing: nothing
  EXPECT_FALSE(KemuMusicManager::instancia()->fundiendo());

  Cargar("Login");
  EXPECT_TRUE(KemuMusicManager::EstaSonando());
  EXPECT_LT(fuente()->time(), 0.1);
}

TEST_F(KemuMusicManagerTest, OneSecondFadeUnderHitchesTakesThirtyFramesOrMore) {
  w.Boot("MainMenu");
  w.world().Step();
  KemuMusicManager::DetenerConDesvanecido(1);
  int frames = 0;
  float anterior = fuente()->volume();
  while (KemuMusicManager::EstaSonando() && frames < 100) {
    w.world().Step(0.25);  // every frame a hitch
    ++frames;
    if (!KemuMusicManager::EstaSonando()) break;  // stopped, its scale back for the next start
    EXPECT_LE(fuente()->volume(), anterior);
    anterior = fuente()->volume();
  }
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
}

TEST_F(KemuMusicManagerTest, FadeFollowsTheDuckAndAMenuLoadDuringItRestoresTheScale) {
  w.Boot("MainMenu");
  w.world().Step();
  KemuMusicManager::DetenerConDesvanecido(1);
  w.world().StepFrames(15, 1.0 / 30);
  const float mitad = fuente()->volume();
  EXPECT_NEAR(mitad, volumenPleno() * 0.5f, 0.05f);
  KemuAudioManager::BeginDuck(0.25f);
  w.world().StepFrames(6, 1.0 / 30);  // the duck eases in within 1/6 s
  EXPECT_LT(fuente()->volume(), mitad * 0.3f) << "the duck still applies during the fade";
  KemuAudioManager::EndDuck();

  Cargar("Login");
  EXPECT_FALSE(KemuMusicManager::instancia()->fundiendo());
  w.world().StepFrames(60);
  EXPECT_TRUE(KemuMusicManager::EstaSonando());
  EXPECT_NEAR(fuente()->volume(), volumenPleno(), 1e-5f);
}

TEST_F(KemuMusicManagerTest, WithoutAThemeTheManagerKeepsSilent) {
  KemuMusicManager::DetenerConDesvanecido(1);  // no manager: nothing
  w.Boot("SinTema");
  ASSERT_NE(KemuMusicManager::instancia(), nullptr);
  EXPECT_FALSE(KemuMusicManager::EstaSonando());
  Cargar("Login");  // its copy brings a theme, but the live manager has none
  EXPECT_FALSE(KemuMusicManager::EstaSonando());
}

TEST_F(KemuMusicManagerTest, ADestroyedManagerStopsListeningToSceneLoads) {
  w.Boot("MainMenu");
  w.engine().Destroy(&KemuMusicManager::instancia()->gameObject());
  w.world().Step();
  EXPECT_EQ(KemuMusicManager::instancia(), nullptr);
  EXPECT_EQ(KemuAudioManager::fuentesRegistradas(), 0u);
  Cargar("Login");  // a new copy takes over
  ASSERT_NE(KemuMusicManager::instancia(), nullptr);
  EXPECT_TRUE(KemuMusicManager::EstaSonando());
}

}  // namespace
}  // namespace kemu
