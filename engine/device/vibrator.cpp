/*
 * Stands in for a phone's vibrator by checking each request, logging it and keeping it in a list.
 * The mode decides which requests are refused: refusals are counted and thrown as VibratorFailure,
 * while bad arguments throw std::invalid_argument and leave that count alone. An accepted request
 * is logged and stored in one place, so the log and the list follow the same order. The static
 * calls at the end reach the installed vibrator.
 */
#include "engine/device/vibrator.h"

#include "engine/base/log.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

void CheckTimings(std::span<const std::int64_t> timingsMs, int repeat) {
  if (timingsMs.empty()) throw std::invalid_argument("a vibration needs at least one step");
  if (std::any_of(timingsMs.begin(), timingsMs.end(), [](std::int64_t ms) { return ms < 0; }))
    throw std::invalid_argument("a vibration step cannot last a negative number of milliseconds");
  // With three steps, -1 to 2 are accepted and 3 throws. An empty list has been turned away above,
  // so there is at least one step to repeat from.
  if (repeat < -1 || repeat >= static_cast<int>(timingsMs.size()))
    throw std::invalid_argument("repeat index " + std::to_string(repeat) + " is outside the " +
                                std::to_string(timingsMs.size()) + " steps (-1 plays once)");
}

std::string RepeatText(int repeat) {
  return repeat < 0 ? "once" : "repeating from step " + std::to_string(repeat);
}

std::string Describe(const VibrationCall& call) {
  std::string line = "[Vibrador] ";
  if (!call.name.empty()) line += call.name + ": ";
  switch (call.kind) {
    case VibrationKind::Default:
      // Returns early because the default vibration has no steps and no repeat to describe.
      return line + "Default vibration";
    case VibrationKind::Waveform:
      line += "Waveform (ms@amplitude):";
      // Amplitudes are indexed by the step count, which relies on VibrateWaveform having checked
      // that both lists are equally long. Steps {100, 50} with {255, 0} read " 100@255 50@0".
      for (size_t i = 0; i < call.timingsMs.size(); ++i)
        line += " " + std::to_string(call.timingsMs[i]) + "@" + std::to_string(call.amplitudes[i]);
      break;
    case VibrationKind::Timings:
      line += "Timings (ms, off first):";
      for (const std::int64_t ms : call.timingsMs) line += " " + std::to_string(ms);
      break;
  }
  return line + ", " + RepeatText(call.repeat);
}

}  // namespace

Vibrator::Vibrator(VibratorOptions options) : options_(options) {}

bool Vibrator::HasVibrator() {
  // Counted before the call that may throw, or failed queries would be missed.
  ++queries_;
  FailIfThrowing("HasVibrator");
  return options_.mode != VibratorMode::NoVibrator;
}

bool Vibrator::HasAmplitudeControl() {
  ++queries_;
  FailIfThrowing("HasAmplitudeControl");
  // RecordNoAmplitude answers false here but true in HasVibrator, which tells a caller to use
  // VibrateTimings instead of VibrateWaveform.
  return options_.mode == VibratorMode::Record;
}

void Vibrator::VibrateWaveform(std::span<const std::int64_t> timingsMs, std::span<const int> amplitudes, int repeat,
                               std::string_view name) {
  // The mode is tested before the arguments, so a malformed waveform on a device that can't play
  // it raises VibratorFailure, not std::invalid_argument.
  FailIfThrowing("VibrateWaveform");
  if (options_.mode == VibratorMode::NoVibrator) Refuse("the system offers no vibrator");
  if (options_.mode == VibratorMode::RecordNoAmplitude) Refuse("this device takes no amplitudes (API level below 26)");
  CheckTimings(timingsMs, repeat);
  if (amplitudes.size() != timingsMs.size())
    throw std::invalid_argument("a waveform needs one amplitude per step: " + std::to_string(timingsMs.size()) +
                                " steps, " + std::to_string(amplitudes.size()) + " amplitudes");
  if (std::any_of(amplitudes.begin(), amplitudes.end(), [](int a) { return a < 0 || a > 255; }))
    throw std::invalid_argument("a waveform amplitude lies outside 0..255");
  // The spans are copied into vectors, so the caller's arrays needn't outlive the call.
  Record({VibrationKind::Waveform, {timingsMs.begin(), timingsMs.end()}, {amplitudes.begin(), amplitudes.end()},
          repeat, std::string(name)});
}

void Vibrator::VibrateTimings(std::span<const std::int64_t> timingsMs, int repeat, std::string_view name) {
  FailIfThrowing("VibrateTimings");
  if (options_.mode == VibratorMode::NoVibrator) Refuse("the system offers no vibrator");
  CheckTimings(timingsMs, repeat);
  Record({VibrationKind::Timings, {timingsMs.begin(), timingsMs.end()}, {}, repeat, std::string(name)});
}

void Vibrator::VibrateDefault(std::string_view name) {
  // Only the throwing mode is tested; NoVibrator is let through on purpose and the call is still
  // recorded.
  FailIfThrowing("VibrateDefault");
  VibrationCall call;
  call.name = name;
  Record(std::move(call));
}

void Vibrator::FailIfThrowing(const char* what) {
  if (options_.mode == VibratorMode::Throwing) Refuse(std::string(what) + " failed (throwing vibrator)");
}

void Vibrator::Refuse(const std::string& why) {
  ++failures_;
  throw VibratorFailure(why);
}

void Vibrator::Record(VibrationCall call) {
  // The line is built before the move, which would leave the call's lists and name unspecified.
  Log::Info(Describe(call));
  calls_.push_back(std::move(call));
}

namespace {

ServiceSlot<Vibrator>& Slot() {
  static ServiceSlot<Vibrator> slot(
      "[Vibrador] No vibrator is installed: nothing vibrates. Create the engine before vibrating.");
  return slot;
}

}  // namespace

void Vibration::Use(Vibrator* vibrator) { Slot().Use(vibrator); }
Vibrator* Vibration::Current() { return Slot().Get(); }
// Peek serves callers for whom a missing vibrator is no error, while Current goes through Get,
// which reports the gap.
Vibrator* Vibration::Installed() { return Slot().Peek(); }

void Vibration::Default(std::string_view name) {
  if (Vibrator* vibrator = Current()) vibrator->VibrateDefault(name);
}

}  // namespace engine
