#include "engine/device/vibrator.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr std::array<std::int64_t, 4> kTimings{0, 28, 70, 28};
constexpr std::array<int, 4> kAmplitudes{0, 150, 0, 150};

// What a call did: recorded, refused by the device, or rejected as bad input.
enum class Outcome { Recorded, Failure, BadInput };

template <typename Call>
Outcome Try(Vibrator& v, Call call) {
  const size_t before = v.calls().size();
  try {
    call();
  } catch (const VibratorFailure&) {
    return Outcome::Failure;
  } catch (const std::invalid_argument&) {
    return Outcome::BadInput;
  }
  return v.calls().size() == before + 1 ? Outcome::Recorded : Outcome::BadInput;
}

TEST(VibratorTest, EachModeAnswersAndPlaysAsItsDevice) {
  const struct {
    VibratorMode mode;
    bool hasVibrator, amplitudes;
    Outcome waveform, timings, byDefault;
  } cases[] = {
      {VibratorMode::Record, true, true, Outcome::Recorded, Outcome::Recorded, Outcome::Recorded},
      {VibratorMode::RecordNoAmplitude, true, false, Outcome::Failure, Outcome::Recorded, Outcome::Recorded},
      {VibratorMode::NoVibrator, false, false, Outcome::Failure, Outcome::Failure, Outcome::Recorded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Vibrator v({c.mode});
    EXPECT_EQ(v.HasVibrator(), c.hasVibrator);
    EXPECT_EQ(v.HasAmplitudeControl(), c.amplitudes);
    EXPECT_EQ(Try(v, [&] { v.VibrateWaveform(kTimings, kAmplitudes); }), c.waveform);
    EXPECT_EQ(Try(v, [&] { v.VibrateTimings(kTimings); }), c.timings);
    EXPECT_EQ(Try(v, [&] { v.VibrateDefault(); }), c.byDefault);
    EXPECT_EQ(v.queries(), 2);
  }
}

TEST(VibratorTest, ThrowingModeFailsEveryCallAndCountsThem) {
  Vibrator v({VibratorMode::Throwing});
  EXPECT_THROW(v.HasVibrator(), VibratorFailure);
  EXPECT_THROW(v.HasAmplitudeControl(), VibratorFailure);
  EXPECT_THROW(v.VibrateWaveform(kTimings, kAmplitudes), VibratorFailure);
  EXPECT_THROW(v.VibrateTimings(kTimings), VibratorFailure);
  EXPECT_THROW(v.VibrateDefault(), VibratorFailure);
  EXPECT_TRUE(v.calls().empty());
  EXPECT_EQ(v.queries(), 2);
  EXPECT_EQ(v.failures(), 5);
}

TEST(VibratorTest, RecordsWhatWasPlayedAndLogsOneLinePerCall) {
  LogCapture log;
  Vibrator v;
  v.VibrateWaveform(kTimings, kAmplitudes);
  v.VibrateTimings(kTimings, 2);
  v.VibrateDefault();
  ASSERT_EQ(v.calls().size(), 3u);
  const VibrationCall& wave = v.calls()[0];
  EXPECT_EQ(wave.kind, VibrationKind::Waveform);
  EXPECT_EQ(wave.timingsMs, std::vector<std::int64_t>(kTimings.begin(), kTimings.end()));
  EXPECT_EQ(wave.amplitudes, std::vector<int>(kAmplitudes.begin(), kAmplitudes.end()));
  EXPECT_EQ(wave.repeat, -1);
  EXPECT_EQ(v.calls()[1].kind, VibrationKind::Timings);
  EXPECT_TRUE(v.calls()[1].amplitudes.empty());
  EXPECT_EQ(v.calls()[1].repeat, 2);
  EXPECT_EQ(v.calls()[2].kind, VibrationKind::Default);

  EXPECT_EQ(log.count(LogLevel::Info, "[Vibrador] "), 3);
  EXPECT_TRUE(log.contains("[Vibrador] Waveform (ms@amplitude): 0@0 28@150 70@0 28@150, once"));
  EXPECT_TRUE(log.contains("[Vibrador] Timings (ms, off first): 0 28 70 28, repeating from step 2"));
  EXPECT_TRUE(log.contains("[Vibrador] Default vibration"));

  v.VibrateWaveform(kTimings, kAmplitudes, -1, "Llegada");
  v.VibrateDefault("Exito");
  EXPECT_EQ(v.calls()[3].name, "Llegada");
  EXPECT_TRUE(log.contains("[Vibrador] Llegada: Waveform (ms@amplitude): 0@0 28@150 70@0 28@150, once"));
  EXPECT_TRUE(log.contains("[Vibrador] Exito: Default vibration"));
}

TEST(VibratorTest, BadPatternsAreRejectedNamingTheFaultAndNothingIsRecorded) {
  const std::vector<std::int64_t> two{0, 10};
  const struct {
    std::vector<std::int64_t> timings;
    std::vector<int> amplitudes;
    int repeat;
    const char* message;
  } cases[] = {
      {{}, {}, -1, "at least one step"},
      {{0, -5}, {0, 10}, -1, "negative"},
      {two, {0}, -1, "one amplitude per step: 2 steps, 1 amplitudes"},
      {two, {0, 256}, -1, "outside 0..255"},
      {two, {-1, 0}, -1, "outside 0..255"},
      {two, {0, 10}, 2, "repeat index 2 is outside the 2 steps"},
      {two, {0, 10}, -2, "repeat index -2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Vibrator v;
    try {
      v.VibrateWaveform(c.timings, c.amplitudes, c.repeat);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& ex) {
      EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
    }
    EXPECT_TRUE(v.calls().empty());
  }
  Vibrator plain({VibratorMode::RecordNoAmplitude});
  EXPECT_THROW(plain.VibrateTimings(two, 5), std::invalid_argument);
  EXPECT_THROW(plain.VibrateTimings(std::vector<std::int64_t>{-1}), std::invalid_argument);
  EXPECT_TRUE(plain.calls().empty());
}

TEST(VibratorTest, EachEngineInstallsItsOwnAndTakesItDown) {
  {
    kemu::test::TestWorldOptions o;
    o.vibrator = VibratorMode::RecordNoAmplitude;
    kemu::test::TestWorld w(o);
    ASSERT_EQ(Vibration::Current(), &w.engine().vibrator());
    EXPECT_EQ(w.engine().vibrator().mode(), VibratorMode::RecordNoAmplitude);
    Vibration::Default();
    EXPECT_EQ(w.engine().vibrator().calls().size(), 1u);
  }
  EXPECT_EQ(Vibration::Installed(), nullptr);
  LogCapture log;
  Vibration::Default();  // nothing to vibrate: logged once per gap, no crash
  Vibration::Default();
  EXPECT_EQ(log.count(LogLevel::Error, "No vibrator is installed"), 1);
}

}  // namespace
}  // namespace engine
