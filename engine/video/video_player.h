#pragma once
// Plays a VideoClip into a texture, with its sound on the audio mixer.
//
// Prepare starts a decode session on a worker thread: it demuxes, decodes the
// picture and converts it to RGBA into a small bounded queue, and feeds the
// sound (resampled to the mixer's rate, stereo) to a streamed voice. The main
// thread takes frames in the engine's async phase and shows each when the
// unscaled clock reaches its time; a frame whose time passed while a later one
// is due is dropped (skipOnDrop). Events are raised there too, on the main
// thread. The worker owns its state through a shared pointer, so Stop and the
// component's destruction let go of it at once, even while a read blocks.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/video/video_clip.h"

namespace engine {

class AudioMixer;
class AudioStream;
class VideoSession;
struct VideoFrame;
struct VideoSessionSettings;

enum class VideoRenderMode { APIOnly };            // frames only as a texture for code to show
enum class VideoAudioOutputMode { None, Direct };  // Direct: straight to the mixer's output

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  // Settings, read by Prepare. playOnAwake plays the clip from the player's
  // first frame (Start), so code may set the clip after adding the player.
  bool playOnAwake = true;
  bool isLooping = false;
  bool skipOnDrop = true;
  bool waitForFirstFrame = true;
  VideoRenderMode renderMode = VideoRenderMode::APIOnly;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;

  void setClip(std::shared_ptr<const VideoClip> clip);
  const std::shared_ptr<const VideoClip>& clip() const { return clip_; }
  void EnableAudioTrack(std::uint16_t track, bool on);
  bool IsAudioTrackEnabled(std::uint16_t track) const;
  void SetDirectAudioVolume(std::uint16_t track, float volume);
  float GetDirectAudioVolume(std::uint16_t track) const;
  std::uint16_t audioTrackCount() const;  // of the clip (0 without one)

  void Prepare();
  void Play();
  void Stop();  // never waits on a stalled read
  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  std::int64_t frame() const { return frame_; }  // index of the frame shown, -1 before the first
  double time() const { return time_; }          // presentation time of the frame shown, seconds
  std::uint32_t width() const;                   // 0 until prepared
  std::uint32_t height() const;
  // Null until prepared; the player keeps it alive as long as anyone holds it.
  // It keeps the last frame shown after the end or a failure; Stop drops it.
  std::shared_ptr<Texture2D> texture() const { return texture_; }
  // Frames dropped because they were late, since the last Prepare.
  std::int64_t droppedFrameCount() const { return dropped_; }
  // Frames decoded ahead and waiting to show.
  std::size_t queuedFrameCount() const;
  // Blocks until `frames` frames wait to show (at most the few the worker
  // decodes ahead), the clip's last frame is decoded, or decoding failed;
  // false when `within` passed first or nothing is being decoded. For tests
  // and tools that step a manual clock: the worker runs at its own pace.
  bool WaitForDecoder(std::size_t frames, std::chrono::milliseconds within) const;
  // The streamed voice of a sound track while it plays; null otherwise.
  std::shared_ptr<AudioStream> audioStream(std::uint16_t track) const;

  Event<VideoPlayer&> prepareCompleted;
  // "Cannot play \"<clip>\": <what went wrong>"; the player is then stopped.
  Event<VideoPlayer&, const std::string&> errorReceived;
  Event<VideoPlayer&> loopPointReached;  // the end of a clip (each loop when looping)

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  struct TrackSetting {
    bool enabled = true;
    float volume = 1.0f;
  };

  void Pump();
  void FinishPrepare();
  void Advance();
  bool StartClock(double now);
  void ShowDueFrame(double now);
  bool PassedLoopPoint(const VideoFrame& frame);
  void Show(const VideoFrame& frame);
  void ReachEnd();
  void Fail(const std::string& message);
  void Release();
  void Reset();
  void OpenStreams(VideoSessionSettings& settings);
  void RemoveHook();
  TrackSetting& Track(std::uint16_t track);

  std::shared_ptr<const VideoClip> clip_;
  std::vector<TrackSetting> tracks_;
  std::shared_ptr<VideoSession> session_;
  std::vector<std::shared_ptr<AudioStream>> streams_;  // by sound track; null when not played
  AudioMixer* mixer_ = nullptr;                        // where the streams are mixed
  std::shared_ptr<Texture2D> texture_;
  VideoClipInfo info_;  // as the decoder found it
  Engine* hookEngine_ = nullptr;
  PhaseHookId hook_ = 0;
  bool driven_ = false;  // Prepare, Play or Stop was called
  bool prepared_ = false;
  bool playing_ = false;
  bool ended_ = false;  // a clip that does not loop played to its end
  bool clockStarted_ = false;
  double playAt_ = 0;       // unscaled time of Play
  double clockOrigin_ = 0;  // unscaled time at which playing time 0 shows
  std::int64_t frame_ = -1;
  double time_ = 0;
  std::int64_t loop_ = 0;
  std::int64_t dropped_ = 0;
};

}  // namespace engine
