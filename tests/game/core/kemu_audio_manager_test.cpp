// The volume model: settings read once from the preference store, clamped and
// saved on change, the music registry, the eased duck and the gain limiter.

#include "game/core/kemu_audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_audio_runner.h"
#include "game/core/kemu_gain_filter.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using Manager = KemuAudioManager;

// Gives each test its own engine world. Fuente returns a pointer to a component owned by its game
// object, so it must not be used once that object has been destroyed.
struct KemuAudioManagerTest : ::testing::Test {
  test::TestWorld w;

  engine::AudioSource* Fuente(const char* name = "Musica") {
    return w.engine().CreateObject(name)->AddComponent<engine::AudioSource>();
  }
};

// Which setting a row of a table is about.
struct Ajuste {
  const char* nombre;
  const char* clave;
  // Plain function pointers are enough because the accessors are static; one row can then drive
  // the same checks for either setting.
  float (*get)();
  void (*set)(float);
  // Returned by reference, so that a test subscribes to the manager's own event and not to a copy.
  engine::Event<float>& (*evento)();
  float porDefecto;
};
// Both settings must keep the same contract; they differ in key, event and default, 0.8 against
// 0.95.
const Ajuste kAjustes[] = {
    {"general", Manager::PrefGeneral, Manager::GeneralVolume, Manager::SetGeneralVolume,
     Manager::OnGeneralVolumeChanged, 0.8f},
    {"efectos", Manager::PrefEfectos, Manager::EfectosVolume, Manager::SetEfectosVolume,
     Manager::OnEfectosVolumeChanged, 0.95f},
};

TEST(KemuAudioManagerFreshTest, FirstReadGivesTheDefaultWritesNothingAndMakesTheRunner) {
  for (const Ajuste& a : kAjustes) {
    SCOPED_TRACE(a.nombre);
    // The world is made anew for each row. The read below creates the runner, so with a shared
    // world the second row would already find one and fail the nullptr check.
    test::TestWorld fresh;
    EXPECT_EQ(KemuAudioRunner::instancia(), nullptr);
    EXPECT_FLOAT_EQ(a.get(), a.porDefecto);
    // The default is handed out without being stored, so a later change of the default would still
    // reach a player who has not touched the setting.
    EXPECT_FALSE(engine::Prefs::HasKey(a.clave));
    EXPECT_FALSE(fresh.engine().prefs().dirty());
    KemuAudioRunner* runner = KemuAudioRunner::instancia();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameObject().name(), "KemuAudioRunner");
    EXPECT_TRUE(runner->gameObject().scene()->isPersistent());
    EXPECT_EQ(fresh.engine().FindObjectsOfType<KemuAudioRunner>().size(), 1u);
  }
}

TEST(KemuAudioManagerFreshTest, SettingClampsSavesAndRaisesOnlyOnChange) {
  struct Caso {
    float pedido;
    float guardado;
    bool cambia;
  };
  const Caso casos[] = {{1.5f, 1.0f, true}, {-0.2f, 0.0f, true}, {0.5f, 0.5f, true}};
  for (const Ajuste& a : kAjustes) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(a.nombre) + " " + std::to_string(c.pedido));
      test::TestWorld fresh;
      std::vector<float> eventos;
      a.evento().Subscribe([&](float v) { eventos.push_back(v); });
      a.set(c.pedido);
      EXPECT_FLOAT_EQ(a.get(), c.guardado);
      // The fallback of -1 cannot pass for a stored value, because the setter clamps to 0..1.
      EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(a.clave, -1), c.guardado);
      EXPECT_FALSE(fresh.engine().prefs().dirty()) << "saved at once";
      // Exactly one event, carrying the clamped value and not the requested one: asking for 1.5
      // raises 1.0.
      EXPECT_EQ(eventos, std::vector<float>{c.guardado});
    }
  }
}

TEST_F(KemuAudioManagerTest, AnEqualValueNeitherSavesNorRaises) {
  for (const Ajuste& a : kAjustes) {
    SCOPED_TRACE(a.nombre);
    int eventos = 0;
    a.evento().Subscribe([&](float) { ++eventos; });
    // 1 + 1e-7f rounds to the next float above 1, so the product differs slightly from the
    // default. An exact comparison would take it for a change, save it and raise the event.
    a.set(a.porDefecto * (1 + 1e-7f));  // the default again, within the approximate comparison
    EXPECT_FALSE(engine::Prefs::HasKey(a.clave));
    EXPECT_EQ(eventos, 0);
  }
}

TEST_F(KemuAudioManagerTest, StoredOutOfRangeValueIsReadAsItIsAndAppliedClamped) {
  // Writing straight to the store goes round the setter's clamp. It has to happen before the
  // manager's first read, because the settings are read once.
  engine::Prefs::SetFloat(Manager::PrefGeneral, 1.5f);
  engine::Prefs::SetFloat(Manager::PrefEfectos, 1.5f);
  EXPECT_FLOAT_EQ(Manager::GeneralVolume(), 1.5f);
  engine::AudioSource* musica = Fuente();
  Manager::SetMusicVolume(musica, 0.6f);
  // The stored 1.5 counts as 1 when applied, so a scale of 0.6 gives 0.6 and not something louder.
  EXPECT_FLOAT_EQ(musica->volume(), 0.6f);
  EXPECT_FLOAT_EQ(Manager::ScaleEffect(0.9f), 0.9f);
}

TEST_F(KemuAudioManagerTest, StoredValueThatIsNoNumberFallsBackToTheDefault) {
  engine::LogCapture log;
  // A NaN needs its own check, since clamping by comparison would let it through to the volumes.
  engine::Prefs::SetFloat(Manager::PrefGeneral, std::nanf(""));
  EXPECT_FLOAT_EQ(Manager::GeneralVolume(), 0.8f);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "kemu_vol_general"), 1);
}

TEST_F(KemuAudioManagerTest, EffectsScaleTheirBaseByTheCurve) {
  // No effects volume is stored, so the default 0.95 applies. The result of 0.965 shows that the
  // setting is not a linear factor.
  EXPECT_NEAR(Manager::ScaleEffect(1), 0.965f, 0.001f);
  EXPECT_NEAR(Manager::ScaleEffect(2), 0.965f, 0.001f) << "the base is clamped";
  Manager::SetEfectosVolume(0);
  EXPECT_FLOAT_EQ(Manager::ScaleEffect(1), 0);
}

TEST_F(KemuAudioManagerTest, RegistryKeepsOneEntryPerSourceAndFollowsTheGeneralVolume) {
  engine::AudioSource* a = Fuente("A");
  engine::AudioSource* b = Fuente("B");
  // A null source is ignored: the count below is 2, for a and b, although four calls were made.
  Manager::SetMusicVolume(nullptr, 1);
  Manager::SetMusicVolume(a, 1);
  Manager::SetMusicVolume(a, 0.5f);  // the later scale wins
  Manager::SetMusicVolume(b, 1);
  EXPECT_EQ(Manager::fuentesRegistradas(), 2u);
  // The default general volume of 0.8 becomes a factor of about 0.855, so a scale of 0.5 ends near
  // 0.43.
  EXPECT_NEAR(a->volume(), 0.5f * 0.855f, 0.001f);

  // No frame is stepped between setting and checking: the setter itself updates the registered
  // sources.
  Manager::SetGeneralVolume(0);
  EXPECT_FLOAT_EQ(a->volume(), 0);
  EXPECT_FLOAT_EQ(b->volume(), 0);
  Manager::SetGeneralVolume(1);
  // Coming back from 0 restores 0.5, which works because the scale is remembered apart from the
  // source's current volume. Multiplying the volume in place would leave it stuck at 0.
  EXPECT_FLOAT_EQ(a->volume(), 0.5f);
  EXPECT_FLOAT_EQ(b->volume(), 1);

  // The object is gone after the step, so b must not be used from here on. The registry still has
  // to cope with its entry, which the next call drops.
  w.engine().Destroy(&b->gameObject());
  w.Step();
  Manager::ReaplicarMusicaEnVivo();
  EXPECT_EQ(Manager::fuentesRegistradas(), 1u) << "the destroyed source is pruned";
  Manager::UnregisterMusicSource(a);
  EXPECT_EQ(Manager::fuentesRegistradas(), 0u);
  Manager::SetGeneralVolume(0.2f);
  EXPECT_FLOAT_EQ(a->volume(), 0.5f) << "an unregistered source is left alone";
}

TEST_F(KemuAudioManagerTest, OverlappingDucksKeepTheDeepestUntilTheLastEnds) {
  struct Paso {
    const char* que;
    void (*hacer)();
    int conteo;
    float objetivo;
  };
  // The rows run in order on one shared state and cannot be swapped. Ending a duck carries no
  // depth, so after 0.5, 0.25 and 0.9 the target stays at 0.25 while the count goes 3, 2, 1, and
  // returns to 1 at zero. An extra end must not push the count below zero, or the next duck would
  // bring it to 0 instead of 1.
  const Paso pasos[] = {
      {"end with none open", [] { Manager::EndDuck(); }, 0, 1.0f},
      {"duck 0.5", [] { Manager::BeginDuck(0.5f); }, 1, 0.5f},
      {"duck 0.25", [] { Manager::BeginDuck(0.25f); }, 2, 0.25f},
      {"duck 0.9 keeps the deeper", [] { Manager::BeginDuck(0.9f); }, 3, 0.25f},
      {"first end", [] { Manager::EndDuck(); }, 2, 0.25f},
      {"second end", [] { Manager::EndDuck(); }, 1, 0.25f},
      {"last end", [] { Manager::EndDuck(); }, 0, 1.0f},
      {"an extra end", [] { Manager::EndDuck(); }, 0, 1.0f},
      {"negative clamps to 0", [] { Manager::BeginDuck(-1); }, 1, 0.0f},
  };
  for (const Paso& p : pasos) {
    p.hacer();
    EXPECT_EQ(Manager::duckConteo(), p.conteo) << p.que;
    EXPECT_FLOAT_EQ(Manager::duckObjetivo(), p.objetivo) << p.que;
  }
}

TEST_F(KemuAudioManagerTest, DuckEasesInTenFramesAndLogsOnlyOnArrival) {
  engine::LogCapture log;
  engine::AudioSource* musica = Fuente();
  // With the general volume at 1 the source plays at scale times duck, so 0.8 x 0.25 gives the 0.2
  // expected below.
  Manager::SetGeneralVolume(1);
  Manager::SetMusicVolume(musica, 0.8f);
  w.Step();
  Manager::BeginDuck(0.25f);
  w.StepFrames(9);
  // After nine frames the value must still be more than 0.01 above the target; the tenth frame
  // lands on it.
  EXPECT_GT(Manager::duckActual(), 0.25f + 0.01f);
  EXPECT_EQ(log.countContaining("[Audio] Musica atenuada"), 0);
  w.Step();
  EXPECT_NEAR(Manager::duckActual(), 0.25f, 1e-5f);
  EXPECT_NEAR(musica->volume(), 0.2f, 1e-5f);
  // Thirty more frames at the target must not repeat the line, so the count stays at 1.
  w.StepFrames(30);
  EXPECT_EQ(log.countContaining("[Audio] Musica atenuada a 0.25"), 1);

  Manager::EndDuck();
  // The way back up takes the same ten frames.
  w.StepFrames(10);
  EXPECT_NEAR(Manager::duckActual(), 1.0f, 1e-5f);
  EXPECT_NEAR(musica->volume(), 0.8f, 1e-5f);
  w.StepFrames(30);
  EXPECT_EQ(log.countContaining("[Audio] Musica restablecida"), 1);
}

TEST_F(KemuAudioManagerTest, SecondRunnerDestroysItsOwnObject) {
  KemuAudioRunner::AsegurarInstancia();
  KemuAudioRunner* primero = KemuAudioRunner::instancia();
  ASSERT_NE(primero, nullptr);
  w.engine().CreateObject("Otro")->AddComponent<KemuAudioRunner>();
  // The surplus runner's object is gone after a step, while the static instance still points to
  // the first one.
  w.Step();
  EXPECT_EQ(w.engine().Find("Otro"), nullptr);
  EXPECT_EQ(KemuAudioRunner::instancia(), primero);
  KemuAudioRunner::AsegurarInstancia();
  EXPECT_EQ(w.engine().FindObjectsOfType<KemuAudioRunner>().size(), 1u);
}

TEST(KemuGainFilterTest, LimiterTable) {
  struct Caso {
    float ganancia;
    float entrada;
    float salida;
  };
  // With gain 2, products up to 0.7 pass unchanged (0.35 gives 0.7), while 0.5 would give 1.0 and
  // is bent to 0.921. A gain of 1 or less leaves the sample alone: 0.9 is not limited and 0.4 at
  // gain 0.5 is not halved.
  const Caso casos[] = {
      {2, 0.3f, 0.6f},       {2, 0.5f, 0.921f},   {2, -0.5f, -0.921f}, {2, 0.35f, 0.7f},
      {1.001f, 0.5f, 0.5f},  {1, 0.9f, 0.9f},     {0.5f, 0.4f, 0.4f},
  };
  for (const Caso& c : casos) {
    // Procesar works in place, so an array of one sample is both input and output.
    float muestra[] = {c.entrada};
    KemuGainFilter::Procesar(muestra, c.ganancia);
    EXPECT_NEAR(muestra[0], c.salida, 0.0005f) << c.ganancia << " x " << c.entrada;
  }
}

TEST(KemuGainFilterTest, LoudInputNeverPassesTheCeilingAndKeepsItsSign) {
  std::vector<float> buffer;
  // 201 samples from -1 to 1 in rising order, with silence at index 100. The rising order is what
  // lets neighbours be compared below.
  for (int i = -100; i <= 100; ++i) buffer.push_back(static_cast<float>(i) / 100.0f);
  KemuGainFilter filtro;
  filtro.SetGanancia(10);
  filtro.OnAudioFilterRead(buffer, 2);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    EXPECT_LE(std::fabs(buffer[i]), KemuGainFilter::Techo) << i;
    if (i > 0) {
      // Equal neighbours are allowed, because the curve may flatten near the ceiling until two
      // steps give the same float.
      EXPECT_GE(buffer[i], buffer[i - 1]) << "the curve is monotonic";
    }
  }
  EXPECT_FLOAT_EQ(buffer[100], 0);
  KemuGainFilter::Procesar({}, 10);  // an empty buffer is no fault
}

TEST(KemuGainFilterTest, OnTheMixerPathItAmplifiesItsOwnSourceAndBringsOneAlong) {
  test::TestWorld w;
  engine::GameObject* voz = w.engine().CreateObject("Voz");
  voz->AddComponent<engine::AudioListener>();
  auto* filtro = voz->AddComponent<KemuGainFilter>();
  auto* fuente = voz->GetComponent<engine::AudioSource>();
  ASSERT_NE(fuente, nullptr) << "the filter brings its source";
  auto clip = std::make_shared<engine::AudioClip>();
  clip->channels = 1;
  clip->sourceSampleRate = engine::kMixerSampleRate;
  // A constant signal makes the two renders comparable although they start at different positions
  // in the clip. At 0.3 the doubled value of 0.6 stays under the 0.7 where the limiter begins to
  // bend, so the ratio is a clean 2.
  clip->samples.assign(engine::kMixerSampleRate, 0.3f);
  fuente->SetClip(clip);
  fuente->SetLoop(true);
  fuente->Play();
  engine::AudioMixer& mixer = engine::AudioMixer::Of(w.engine());
  const float conFiltro = mixer.RenderForTest(1024)[0];
  // No gain was set, so the ratio below also pins the filter's default gain of 2.
  filtro->SetEnabled(false);
  const float sinFiltro = mixer.RenderForTest(1024)[0];
  // Guards the division: a silent render would otherwise give a meaningless ratio.
  ASSERT_GT(sinFiltro, 0.0f);
  EXPECT_NEAR(conFiltro / sinFiltro, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace kemu
