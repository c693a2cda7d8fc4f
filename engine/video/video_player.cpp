/*
 * Carries playback from the engine's main loop. Prepare starts a VideoSession and hooks Pump into
 * the async phase; Pump then waits for the container and a first frame, starts the clock and shows
 * frames as they fall due. A frame is due once unscaled time reaches clockOrigin_ + presentAt.
 * Listeners run in the middle of these steps and may stop the player, so session_ is tested again
 * before it is used after an event. Release drops the session and its streams, while Reset also
 * clears the playing state and the texture.
 */
#include "engine/video/video_player.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_stream.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/video/video_session.h"

namespace engine {
namespace {

// Seconds of sound a track's stream holds: more than the container puts
// between a picture and the sound that goes with it, so the decoder, held
// back by the few frames it may decode ahead, never overfills it.
constexpr double kStreamSeconds = 2.0;
// A frame due within this of now counts as due: a clock stepped by exactly
// one frame's time must not miss it by a rounding error.
constexpr double kDueSlack = 1e-4;

}  // namespace

VideoPlayer::VideoPlayer() = default;

// The phase hook captures `this`, so it must be gone before the object is. Running this after
// OnDestroy does no harm: both calls leave null or empty members behind and skip them the second
// time.
VideoPlayer::~VideoPlayer() {
  Release();
  RemoveHook();
}

// Code that already prepared, played or stopped the player drives it.
void VideoPlayer::Start() {
  if (playOnAwake && clip_ && !driven_) Play();
}

void VideoPlayer::OnDestroy() {
  Release();
  RemoveHook();
}

// Setting the same clip again leaves playback alone; another one, or null, stops it and drops the
// texture. driven_ stays as it was, so playOnAwake still applies to a clip set before Start.
void VideoPlayer::setClip(std::shared_ptr<const VideoClip> clip) {
  if (clip == clip_) return;
  Reset();
  clip_ = std::move(clip);
}

// Grows the list on demand: Track(3) on an empty list makes four entries, the first three with the
// defaults that the getters report for missing ones. Growth can move the entries, so don't keep
// the reference.
VideoPlayer::TrackSetting& VideoPlayer::Track(std::uint16_t track) {
  if (track >= tracks_.size()) tracks_.resize(static_cast<std::size_t>(track) + 1);
  return tracks_[track];
}

// Read only by OpenStreams, so a change made while a session runs takes effect with the next one.
void VideoPlayer::EnableAudioTrack(std::uint16_t track, bool on) { Track(track).enabled = on; }

bool VideoPlayer::IsAudioTrackEnabled(std::uint16_t track) const {
  return track >= tracks_.size() || tracks_[track].enabled;
}

void VideoPlayer::SetDirectAudioVolume(std::uint16_t track, float volume) {
  Track(track).volume = std::clamp(volume, 0.0f, 1.0f);
  if (track < streams_.size() && streams_[track]) streams_[track]->SetVolume(volume);
}

float VideoPlayer::GetDirectAudioVolume(std::uint16_t track) const {
  return track < tracks_.size() ? tracks_[track].volume : 1.0f;
}

std::uint16_t VideoPlayer::audioTrackCount() const { return clip_ ? clip_->audioTrackCount() : 0; }
std::uint32_t VideoPlayer::width() const { return prepared_ ? info_.width : 0; }
std::uint32_t VideoPlayer::height() const { return prepared_ ? info_.height : 0; }
std::size_t VideoPlayer::queuedFrameCount() const { return session_ ? session_->queued() : 0; }

bool VideoPlayer::WaitForDecoder(std::size_t frames, std::chrono::milliseconds within) const {
  return session_ && session_->WaitForFrames(frames, within);
}

std::shared_ptr<AudioStream> VideoPlayer::audioStream(std::uint16_t track) const {
  return track < streams_.size() ? streams_[track] : nullptr;
}

void VideoPlayer::Prepare() {
  driven_ = true;
  // A session already running is kept, which lets Play call this whether or not the clip was
  // prepared beforehand.
  if (session_) return;
  if (!clip_) {
    Log::Warning("[Video] '" + gameObject().name() + "' has no clip to prepare.");
    return;
  }
  // The hook outlives sessions and is added once; Pump returns at once while there is no session.
  if (hookEngine_ == nullptr) {
    hookEngine_ = &gameObject().engine();
    hook_ = hookEngine_->AddPhaseHook(FramePhase::AsyncOperations, [this] { Pump(); });
  }
  VideoSessionSettings settings;
  settings.loop = isLooping;
  // Must come before settings is moved into the session, since it fills in the tracks the worker
  // writes to.
  OpenStreams(settings);
  prepared_ = false;
  ended_ = false;
  clockStarted_ = false;
  frame_ = -1;
  time_ = 0;
  loop_ = 0;
  dropped_ = 0;
  session_ = VideoSession::Start(clip_, std::move(settings));
}

void VideoPlayer::OpenStreams(VideoSessionSettings& settings) {
  if (audioOutputMode != VideoAudioOutputMode::Direct || clip_->audioTrackCount() == 0) return;
  mixer_ = &AudioMixer::Of(gameObject().engine());
  streams_.assign(clip_->audioTrackCount(), nullptr);
  for (std::uint16_t t = 0; t < clip_->audioTrackCount(); ++t) {
    if (!IsAudioTrackEnabled(t)) continue;
    auto stream = std::make_shared<AudioStream>(static_cast<std::size_t>(kStreamSeconds * kMixerSampleRate));
    stream->SetVolume(GetDirectAudioVolume(t));
    // A stream the mixer does not take leaves its entry null, and the worker then discards that
    // track's sound.
    if (mixer_->AddStream(stream)) streams_[t] = std::move(stream);
  }
  settings.tracks = streams_;
}

void VideoPlayer::Play() {
  driven_ = true;
  if (!clip_) {
    Log::Warning("[Video] '" + gameObject().name() + "' has no clip to play.");
    return;
  }
  if (ended_) Reset();  // played to its end: from the start again
  // Taken only when playing begins, so a repeated Play does not shift the clock.
  if (!playing_) playAt_ = gameObject().engine().times().unscaledTime;
  playing_ = true;
  Prepare();
}

void VideoPlayer::Stop() {
  driven_ = true;
  Reset();
}

void VideoPlayer::Reset() {
  Release();
  prepared_ = false;
  playing_ = false;
  ended_ = false;
  clockStarted_ = false;
  frame_ = -1;
  time_ = 0;
  texture_.reset();
}

// Lets go of the worker without waiting for it, and of the sound.
void VideoPlayer::Release() {
  if (session_) {
    session_->Abandon();
    session_.reset();
  }
  // mixer_ is set before streams_ is filled, so it is valid for every stream here. The worker may
  // still hold the streams through its settings; they are freed when it lets go too.
  for (const auto& stream : streams_) {
    if (!stream) continue;
    stream->SetPlaying(false);
    mixer_->RemoveStream(*stream);
  }
  streams_.clear();
}

void VideoPlayer::RemoveHook() {
  if (hookEngine_ != nullptr) hookEngine_->RemovePhaseHook(hook_);
  hookEngine_ = nullptr;
}

// Each frame, in the async phase.
void VideoPlayer::Pump() {
  if (!session_) return;
  std::string message;
  // Checked first, so a failure ends playback even with frames still queued.
  if (session_->Failed(message)) return Fail(message);
  if (!prepared_) {
    double endAt = 0;
    if (!session_->Opened(info_)) return;
    // A clip without a single usable picture never has a front frame; the finished flag lets it
    // become prepared all the same.
    if (session_->Front() == nullptr && !session_->Finished(endAt)) return;
    FinishPrepare();
    if (!session_) return;  // a listener stopped it
  }
  if (playing_) Advance();
}

void VideoPlayer::FinishPrepare() {
  prepared_ = true;
  const auto w = static_cast<int>(info_.width);
  const auto h = static_cast<int>(info_.height);
  if (!texture_ || texture_->width() != w || texture_->height() != h) {
    texture_ = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32);
    texture_->SetName(clip_->name());
    texture_->wrapMode = TextureWrapMode::Clamp;
  }
  // prepared_ and the texture are set by now, so a listener may call Play, and Pump then goes on
  // to Advance in the same frame.
  prepareCompleted.Invoke(*this);
}

void VideoPlayer::Advance() {
  const double now = gameObject().engine().times().unscaledTime;
  if (!clockStarted_ && !StartClock(now)) return;
  ShowDueFrame(now);
  if (!session_) return;
  double endAt = 0;
  // The last frame keeps its full time on screen: with clockOrigin_ 3.0 and endAt 10.0, the end
  // comes at about 13.0, not when the queue runs empty.
  if (session_->Front() == nullptr && session_->Finished(endAt) && now + kDueSlack >= clockOrigin_ + endAt) ReachEnd();
}

// With waitForFirstFrame the clip's first frame shows as soon as it is
// decoded; without, the clock runs from Play and frames decoded late drop.
bool VideoPlayer::StartClock(double now) {
  const VideoFrame* first = session_->Front();
  if (waitForFirstFrame) {
    if (first == nullptr) return false;
    // Makes the first frame due right now: at now 10.0 with presentAt 0.04 the origin is 9.96.
    clockOrigin_ = now - first->presentAt;
  } else {
    clockOrigin_ = playAt_;
  }
  clockStarted_ = true;
  // The streams start only with the clock, so sound and picture begin together.
  for (const auto& stream : streams_)
    if (stream) stream->SetPlaying(true);
  return true;
}

// Drops late frames and shows at most one. With frames at 0.00, 0.04, 0.08 and 0.12 and a playing
// time of 0.09, the first two are dropped, 0.08 is shown and 0.12 waits. A late frame with no
// successor queued is still shown.
void VideoPlayer::ShowDueFrame(double now) {
  const auto due = [&](const VideoFrame* f) { return f != nullptr && clockOrigin_ + f->presentAt <= now + kDueSlack; };
  for (const VideoFrame* f = session_->Front(); due(f); f = session_->Front()) {
    const bool late = skipOnDrop && due(session_->Front(1));
    if (late) {
      ++dropped_;
    } else {
      Show(*f);
    }
    // Read before PopFront, which hands the slot back to the worker to overwrite. Dropped frames
    // are tested too, or a loop whose first frame was late would go unreported.
    const bool looped = PassedLoopPoint(*f);
    session_->PopFront();
    if (looped) {
      loopPointReached.Invoke(*this);
      if (!session_) return;  // a listener stopped it
    }
    if (!late) return;  // one frame shown per engine frame
  }
}

bool VideoPlayer::PassedLoopPoint(const VideoFrame& frame) {
  if (frame.loop <= loop_) return false;
  loop_ = frame.loop;
  return true;
}

void VideoPlayer::Show(const VideoFrame& frame) {
  frame_ = frame.index;
  time_ = frame.time;
  // Code holding the texture may have destroyed it or made it unreadable; frame_ and time_ move on
  // regardless.
  if (!texture_ || texture_->destroyed() || !texture_->isReadable()) return;
  const std::span<std::uint8_t> texels = texture_->MutablePixelData(0);
  if (texels.size() != frame.rgba.size()) return;
  std::copy(frame.rgba.begin(), frame.rgba.end(), texels.begin());
  texture_->Apply(false);
}

void VideoPlayer::ReachEnd() {
  Release();
  playing_ = false;
  ended_ = true;
  // Raised last, so a listener may call Play: ended_ then makes it start over from a clean state.
  loopPointReached.Invoke(*this);
}

void VideoPlayer::Fail(const std::string& message) {
  Release();
  prepared_ = false;
  playing_ = false;
  const std::string text = "Cannot play " + message;
  Log::Warning("[Video] " + text);
  errorReceived.Invoke(*this, text);
}

}  // namespace engine
