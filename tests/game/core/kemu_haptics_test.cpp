/*
 * Checks which vibration patterns are let through and what the device is then told to play. A
 * request passes the user's setting and a minimum gap shared by all patterns before the engine's
 * vibrator records it, so the tests read both the counters of KemuHaptics and the recorded calls.
 * Time is moved by hand with the world's clock, because requests too close together are dropped.
 * The last tests reach the patterns indirectly, through a component on a panel and through a
 * dialog's error line.
 */
#include "game/core/kemu_haptics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/device/vibrator.h"
#include "engine/scene/engine.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_accessibility.h"
#include "game/core/kemu_haptic_on_enable.h"
#include "game/ui/kemu_modal_kit.h"
#include "tests/game/core/core_test_world.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::VibrationCall;
using engine::VibrationKind;
using engine::VibratorMode;
using test::TestWorld;
using test::TestWorldOptions;

// std::span has no comparison operator, so the tables are copied into vectors that EXPECT_EQ can
// compare and print.
std::vector<std::int64_t> Timings(std::span<const std::int64_t> t) { return {t.begin(), t.end()}; }
std::vector<int> Amplitudes(std::span<const int> a) { return {a.begin(), a.end()}; }

// Refers to the vibrator of the current world, so a world must be alive and each new one starts
// with an empty list.
const std::vector<VibrationCall>& Calls() { return engine::Engine::Current().vibrator().calls(); }

TEST(KemuHapticsTest, OneGapOfSixtyMillisecondsOfRealTimeHoldsForAllPatterns) {
  const struct {
    // The two requests made in turn, with `gap` seconds of clock time between them.
    void (*first)();
    void (*second)();
    double gap;
    int conteo;
    const char* ultimo;
  } cases[] = {
      {KemuHaptics::Toque, KemuHaptics::Toque, 0.040, 1, "Toque"},
      {KemuHaptics::Toque, KemuHaptics::Toque, 0.070, 2, "Toque"},
      {KemuHaptics::Toque, KemuHaptics::Error, 0.040, 1, "Toque"},  // dropped, even when important
      {KemuHaptics::Exito, KemuHaptics::Llegada, 0.070, 2, "Llegada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " then " << c.ultimo);
    TestWorld w;
    c.first();  // at start: the first pattern is never held back
    w.clock().Advance(c.gap);  // real time moves without a frame
    c.second();
    EXPECT_EQ(KemuHaptics::Conteo(), c.conteo);
    EXPECT_EQ(KemuHaptics::UltimoPatron(), c.ultimo);
    // The counter and the device must agree: a request dropped for coming after 40 ms adds to
    // neither, one after 70 ms adds to both.
    EXPECT_EQ(static_cast<int>(Calls().size()), c.conteo) << "a dropped request plays nothing";
  }
}

TEST(KemuHapticsTest, SwitchOffSilencesEverythingButTheConfirmationOfSwitchingOn) {
  TestWorld w;
  EXPECT_TRUE(KemuAccessibility::VibracionActiva()) << "on for a fresh install";
  int cambios = 0;
  KemuAccessibility::OnCambio().Subscribe([&] { ++cambios; });

  KemuAccessibility::SetVibracionActiva(false);
  EXPECT_EQ(engine::Prefs::GetInt(KemuAccessibility::kClaveVibracion), 0);
  EXPECT_EQ(cambios, 1);
  EXPECT_EQ(KemuHaptics::Conteo(), 0) << "switching off fires nothing";
  for (void (*fire)() : {KemuHaptics::Toque, KemuHaptics::PuedeInteractuar, KemuHaptics::Llegada,
                         KemuHaptics::Exito, KemuHaptics::Celebracion, KemuHaptics::Error}) {
    fire();
    // Steps past the gap each time, so that the silence can be put down to the setting alone.
    w.clock().Advance(0.1);
  }
  // Called without an argument, the confirmation obeys the setting like the rest.
  KemuHaptics::Confirmacion();
  EXPECT_EQ(KemuHaptics::Conteo(), 0);
  KemuAccessibility::SetVibracionActiva(false);
  EXPECT_EQ(cambios, 1) << "the same value raises nothing";

  // The setter itself fires the confirmation, so the user feels the switch take effect.
  KemuAccessibility::SetVibracionActiva(true);
  EXPECT_EQ(cambios, 2);
  EXPECT_EQ(KemuHaptics::Conteo(), 1);
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "Confirmacion");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].timingsMs, Timings(KemuHaptics::TConfirmacion));
  // Without this pause the gap would swallow a second confirmation, and the check below would pass
  // for the wrong reason.
  w.clock().Advance(0.1);
  KemuAccessibility::SetVibracionActiva(true);
  EXPECT_EQ(cambios, 2);
  EXPECT_EQ(KemuHaptics::Conteo(), 1) << "no confirmation when nothing changed";

  // Written round the setter, so no event is raised. That it takes effect shows that the setting
  // is read from the store again and not remembered.
  engine::Prefs::SetInt(KemuAccessibility::kClaveVibracion, 7);
  EXPECT_FALSE(KemuAccessibility::VibracionActiva()) << "any value but 1 is off";
  KemuHaptics::Confirmacion(true);
  EXPECT_EQ(KemuHaptics::Conteo(), 2) << "only the confirmation can pass the setting";
}

TEST(KemuHapticsTest, PatternsPlayAsTheDeviceAllowsAndImportantOnesFallBack) {
  using K = VibrationKind;
  // One device type per row. Without amplitude control the rhythm alone is played. Without a
  // vibrator Exito and Error fall back to the default vibration and the tap is dropped, so two
  // kinds are listed.
  const struct {
    VibratorMode mode;
    std::vector<VibrationKind> kinds;  // for Exito, Toque, Error in turn
    int queries, failures;
  } cases[] = {
      {VibratorMode::Record, {K::Waveform, K::Waveform, K::Waveform}, 2, 0},
      {VibratorMode::RecordNoAmplitude, {K::Timings, K::Timings, K::Timings}, 2, 0},
      {VibratorMode::NoVibrator, {K::Default, K::Default}, 1, 0},  // the tap stays silent
      {VibratorMode::Throwing, {}, 1, 3},  // set-up, then each fallback, fail; nothing reaches the caller
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TestWorldOptions o;
    o.vibrator = c.mode;
    TestWorld w(o);
    for (void (*fire)() : {KemuHaptics::Exito, KemuHaptics::Toque, KemuHaptics::Error}) {
      fire();
      w.clock().Advance(0.07);
    }
    // Counts the requests that were let through, not those the device managed to play: it reaches
    // 3 even where the calls fail.
    EXPECT_EQ(KemuHaptics::Conteo(), 3);
    std::vector<VibrationKind> kinds;
    std::vector<std::string> names;
    for (const VibrationCall& call : Calls()) {
      kinds.push_back(call.kind);
      names.push_back(call.name);
    }
    EXPECT_EQ(kinds, c.kinds);
    // The expected names follow from the number of calls: three means that all were played, two
    // that the tap was left out, none that everything failed.
    const std::vector<std::string> played = c.kinds.size() == 3 ? std::vector<std::string>{"Exito", "Toque", "Error"}
                                            : c.kinds.empty()   ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"Exito", "Error"};
    EXPECT_EQ(names, played) << "the device is told which pattern it plays, the fallback included";
    const engine::Vibrator& v = w.engine().vibrator();
    EXPECT_EQ(v.queries(), c.queries) << "the vibrator is set up once per run";
    EXPECT_EQ(v.failures(), c.failures);
  }
}

TEST(KemuHapticsTest, WaveformsKeepTheirAmplitudesAndOlderPhonesTheRhythm) {
  {
    TestWorld w;
    KemuHaptics::Exito();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].timingsMs, (std::vector<std::int64_t>{0, 30, 60, 40, 60, 70}));
    EXPECT_EQ(Calls()[0].amplitudes, Amplitudes(KemuHaptics::AExito));
    // In Android's waveforms -1 means no repeat; an index of 0 or more would loop from that step.
    EXPECT_EQ(Calls()[0].repeat, -1) << "played once";
  }
  TestWorldOptions o;
  o.vibrator = VibratorMode::RecordNoAmplitude;
  // Built after the block above has closed, so the first world is gone and Calls() starts again
  // from an empty list.
  TestWorld old(o);
  KemuHaptics::Exito();
  ASSERT_EQ(Calls().size(), 1u);
  // Off first: nothing, 30 on, 60 off, 40 on, 60 off, 70 on, at the device's one strength.
  EXPECT_EQ(Calls()[0].timingsMs, (std::vector<std::int64_t>{0, 30, 60, 40, 60, 70}));
  EXPECT_TRUE(Calls()[0].amplitudes.empty());
  EXPECT_EQ(Calls()[0].repeat, -1);
}

TEST(KemuHapticsTest, EveryTableStartsAtOnceAndPairsAnAmplitudeWithEachStep) {
  const struct {
    void (*fire)();
    std::vector<std::int64_t> timings;
    std::vector<int> amplitudes;
  } patterns[] = {
      {KemuHaptics::Toque, Timings(KemuHaptics::TToque), Amplitudes(KemuHaptics::AToque)},
      {[] { KemuHaptics::Confirmacion(); }, Timings(KemuHaptics::TConfirmacion), Amplitudes(KemuHaptics::AConfirmacion)},
      {KemuHaptics::PuedeInteractuar, Timings(KemuHaptics::TInteractuar), Amplitudes(KemuHaptics::AInteractuar)},
      {KemuHaptics::Llegada, Timings(KemuHaptics::TLlegada), Amplitudes(KemuHaptics::ALlegada)},
      {KemuHaptics::Exito, Timings(KemuHaptics::TExito), Amplitudes(KemuHaptics::AExito)},
      {KemuHaptics::Celebracion, Timings(KemuHaptics::TCelebracion), Amplitudes(KemuHaptics::ACelebracion)},
      {KemuHaptics::Error, Timings(KemuHaptics::TError), Amplitudes(KemuHaptics::AError)},
  };
  TestWorld w;
  for (const auto& p : patterns) {
    p.fire();
    w.clock().Advance(0.07);
  }
  // Stops the test on a mismatch, because the loop below indexes the recorded calls by pattern.
  ASSERT_EQ(Calls().size(), std::size(patterns)) << "the vibrator takes every table";
  for (size_t i = 0; i < std::size(patterns); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Calls()[i].timingsMs, patterns[i].timings);
    EXPECT_EQ(Calls()[i].amplitudes, patterns[i].amplitudes);
    // The steps alternate between off and on, starting with off. A first step of 0 ms removes the
    // delay, and its amplitude of 0 keeps the two tables in line.
    EXPECT_EQ(patterns[i].timings.front(), 0);
    EXPECT_EQ(patterns[i].amplitudes.front(), 0);
  }
}

TEST(KemuHapticsTest, PanelFiresItsPatternEachTimeItShows) {
  TestWorld w;
  engine::GameObject* panel = w.engine().CreateObject("Panel");
  // Hidden before the component is added, so the pattern can be chosen before anything fires. On
  // an active object the component fires as soon as it is added, as the last check of this test
  // shows with the default pattern.
  panel->SetActive(false);
  panel->AddComponent<KemuHapticOnEnable>()->patron = KemuHapticOnEnable::Patron::Celebracion;
  EXPECT_TRUE(Calls().empty()) << "hidden, it fires nothing";
  for (int shown = 1; shown <= 2; ++shown) {
    panel->SetActive(true);
    ASSERT_EQ(static_cast<int>(Calls().size()), shown);
    EXPECT_EQ(Calls().back().timingsMs, Timings(KemuHaptics::TCelebracion));
    EXPECT_EQ(KemuHaptics::UltimoPatron(), "Celebracion");
    panel->SetActive(false);
    // Puts the next showing beyond the gap; otherwise it would be dropped and the count would stay
    // behind.
    w.clock().Advance(0.07);
  }

  engine::LogCapture log;
  panel->SetActive(true);
  // Clears the gap once more, so that a pattern fired by the second component would be heard and
  // not hidden by it.
  w.clock().Advance(0.07);
  panel->AddComponent<KemuHapticOnEnable>()->patron = KemuHapticOnEnable::Patron::Error;
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "se quita el segundo"), 1);
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "Celebracion") << "the second one fires nothing";
  // The surplus component is taken off by the end of this step; until then it may still be listed.
  w.Step();
  EXPECT_EQ(panel->GetComponents<KemuHapticOnEnable>().size(), 1u);

  engine::GameObject* plain = w.engine().CreateObject("Otro");
  plain->AddComponent<KemuHapticOnEnable>();
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "Exito") << "the default pattern";
}

TEST(KemuHapticsTest, ModalErrorLineFiresTheErrorPatternThroughTheStartHooks) {
  // A booted CoreWorld is used here instead of a bare TestWorld, because the link between the
  // dialog's error line and the haptics is made by the start hooks.
  test::CoreWorld w;
  w.Boot();
  KemuModalKit::Options o;
  o.title = "Acceso";
  auto h = KemuModalKit::Show(o);
  ASSERT_NE(h, nullptr);
  h->SetError("");
  EXPECT_TRUE(Calls().empty()) << "no error shown, no vibration";
  h->SetError("PIN incorrecto");
  EXPECT_EQ(KemuHaptics::UltimoPatron(), "Error");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].timingsMs, Timings(KemuHaptics::TError));
}

}  // namespace
}  // namespace kemu
