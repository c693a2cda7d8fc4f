#pragma once
// What a phone's vibrator service offers the game: a waveform (step durations
// in milliseconds with an amplitude 0..255 per step), plain timings (steps
// alternating off and on, starting with off, at the device's one strength),
// and the engine's default short vibration. Only phones from API level 26 on
// take amplitudes; older ones play the plain timings.
//
// A desktop has no vibrator: the backend records each call instead and logs
// it on one line ("[Vibrador] ..."), so a run shows what a phone would feel;
// a caller may name what it plays, and the line begins with that name.
// Calls the platform would reject (lists of different lengths, a negative
// duration, an amplitude outside 0..255, a repeat index outside the steps)
// throw std::invalid_argument naming the fault, as the platform does.

#include "engine/store/service_slot.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class VibratorMode {
  Record,             // record every call; amplitudes honoured (default)
  RecordNoAmplitude,  // an older phone: plain timings only, waveforms are refused
  NoVibrator,         // the system offers no vibrator; only the default vibration is asked for
  Throwing,           // every call throws VibratorFailure (tests of the callers' error paths)
};

struct VibratorOptions {
  VibratorMode mode = VibratorMode::Record;  // default Record
};

// The platform's service failed (what a broken bridge to it raises).
class VibratorFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class VibrationKind { Waveform, Timings, Default };

// One vibration handed to the device.
struct VibrationCall {
  VibrationKind kind = VibrationKind::Default;
  std::vector<std::int64_t> timingsMs;  // empty for Default
  std::vector<int> amplitudes;          // Waveform only
  int repeat = -1;                      // step to repeat from; -1 plays once
  std::string name;                     // what the caller called it; may be empty
};

class Vibrator {
 public:
  explicit Vibrator(VibratorOptions options = {});
  Vibrator(const Vibrator&) = delete;
  Vibrator& operator=(const Vibrator&) = delete;

  // Whether the system offers a vibrator, and whether it takes amplitudes.
  bool HasVibrator();
  bool HasAmplitudeControl();

  // Plays `timingsMs` with `amplitudes` (0 is off for that step); `repeat` -1
  // plays once. Throws VibratorFailure without amplitude control or vibrator.
  // `name` (any of these calls) only labels the recorded call and its line.
  void VibrateWaveform(std::span<const std::int64_t> timingsMs, std::span<const int> amplitudes, int repeat = -1,
                       std::string_view name = {});
  // Steps alternating off and on, starting with off. Throws VibratorFailure without a vibrator.
  void VibrateTimings(std::span<const std::int64_t> timingsMs, int repeat = -1, std::string_view name = {});
  // The engine's plain default vibration. Asked of the system whatever it holds
  // (a device without a motor simply stays still), so it is recorded in every
  // mode but Throwing.
  void VibrateDefault(std::string_view name = {});

  VibratorMode mode() const { return options_.mode; }
  // Every vibration handed to the device, in order.
  const std::vector<VibrationCall>& calls() const { return calls_; }
  // Calls of HasVibrator and HasAmplitudeControl, failed ones included.
  int queries() const { return queries_; }
  // Calls that threw VibratorFailure.
  int failures() const { return failures_; }

 private:
  void FailIfThrowing(const char* what);
  [[noreturn]] void Refuse(const std::string& why);
  void Record(VibrationCall call);

  VibratorOptions options_;
  std::vector<VibrationCall> calls_;
  int queries_ = 0;
  int failures_ = 0;
};

// The engine's current vibrator. With none installed nothing vibrates (an
// error logged once per gap).
class Vibration {
 public:
  static void Use(Vibrator* vibrator);
  static Vibrator* Current();
  static Vibrator* Installed();  // the installed one or nullptr, nothing logged
  // The default vibration on the current vibrator; errors reach the caller.
  static void Default(std::string_view name = {});
};

}  // namespace engine
