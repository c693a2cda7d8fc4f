/*
 * Simulates a location provider from scripted steps and direct setters. Setters only record the
 * new world; Poll turns it into results, first running due steps, then collecting permission
 * answers, then reporting a failure, a stop or a fix. Steps run first so that what they change
 * shows in the same poll, and answers are collected even while the provider is not started.
 */
#include "engine/location/location_scripted_source.h"

#include <utility>

namespace engine {

ScriptedLocationSource::ScriptedLocationSource() : ScriptedLocationSource(Options{}) {}

ScriptedLocationSource::ScriptedLocationSource(Options options)
    : options_(options), granted_(options_.permissionGranted), enabled_(options_.enabledByUser) {}

ScriptedLocationSource& ScriptedLocationSource::At(double unscaledSec, Step step) {
  // The -1 frame is a placeholder; RunDueSteps goes by the time whenever that is not negative.
  steps_.push_back({unscaledSec, -1, std::move(step)});
  return *this;
}

ScriptedLocationSource& ScriptedLocationSource::AtFrame(std::int64_t frame, Step step) {
  steps_.push_back({-1, frame, std::move(step)});
  return *this;
}

void ScriptedLocationSource::SetPosition(double latitude, double longitude, double accuracyMeters) {
  position_ = LocationFix{latitude, longitude, accuracyMeters};
  positionChanged_ = true;
}

void ScriptedLocationSource::SetSignal(bool present) {
  // Signal coming back brings the current position as a new fix.
  if (present && !signal_) positionChanged_ = true;
  signal_ = present;
}

bool ScriptedLocationSource::HasPermission(std::string_view permission) const {
  return granted_ && permission == kFineLocationPermission;
}

void ScriptedLocationSource::RequestPermission(std::string_view permission, const LocationSourceTime& now) {
  ++requestCount_;
  // The answer is only queued here and takes effect in the first poll at or after its due time.
  if (options_.answer) answers_.push_back({std::string(permission), now.unscaledSec + options_.answerDelaySec});
}

bool ScriptedLocationSource::Start(const LocationStartRequest& request, const LocationSourceTime& now) {
  ++startCount_;
  lastRequest_ = request;
  if (options_.refuseStart) return false;
  started_ = true;
  // A failure or stop requested before this start must not end the new run.
  failRequested_ = stopRequested_ = false;
  readyAtSec_ = now.unscaledSec + options_.initializationSec;
  positionChanged_ = true;  // the first poll past initialisation reports where the player is
  return true;
}

void ScriptedLocationSource::Stop() {
  ++stopCount_;
  started_ = false;
}

bool ScriptedLocationSource::HasSignal() const { return started_ && signal_ && position_.has_value(); }

LocationSourcePoll ScriptedLocationSource::Poll(const LocationSourceTime& now) {
  RunDueSteps(now);
  LocationSourcePoll out;
  CollectAnswers(now, out);
  if (!started_) return out;
  if (failRequested_ || stopRequested_) {
    // When both were requested, failure wins and the stop is discarded with it.
    out.failed = failRequested_;
    out.stopped = stopRequested_ && !failRequested_;
    failRequested_ = stopRequested_ = false;
    started_ = false;
    return out;
  }
  // A position set during initialisation or without signal stays marked as changed until it can be
  // reported. Started at 10 s with 2 s of initialisation, the first fix comes at 12 s.
  if (now.unscaledSec >= readyAtSec_ && signal_ && position_ && positionChanged_) {
    out.fix = position_;
    positionChanged_ = false;
  }
  return out;
}

void ScriptedLocationSource::RunDueSteps(const LocationSourceTime& now) {
  // Indexed: a step may add further steps.
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].done) continue;
    const bool due =
        steps_[i].unscaledSec >= 0 ? now.unscaledSec >= steps_[i].unscaledSec - 1e-9 : now.frame >= steps_[i].frame;
    if (!due) continue;
    // Marked done and copied before the call, because a step that adds steps can reallocate steps_
    // and destroy the function while it runs. A step added this way runs in this same poll if
    // already due.
    steps_[i].done = true;
    Step step = steps_[i].step;
    step(*this);
  }
}

void ScriptedLocationSource::CollectAnswers(const LocationSourceTime& now, LocationSourcePoll& out) {
  for (auto it = answers_.begin(); it != answers_.end();) {
    if (now.unscaledSec + 1e-9 < it->dueSec) {
      ++it;
      continue;
    }
    // Entries are queued only when options_.answer has a value, so it can be read here.
    const LocationPermissionAnswer answer = *options_.answer;
    if (answer == LocationPermissionAnswer::Granted) granted_ = true;
    out.answers.emplace_back(it->permission, answer);
    it = answers_.erase(it);
  }
}

}  // namespace engine
