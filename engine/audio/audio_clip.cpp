/*
 * Turns the bytes of a sound file into a clip of finite float samples, mono or stereo, at the
 * mixer's rate. DecodeAudioClip runs the steps in order: container checks, opening through the
 * in-memory callbacks, limits on what the header claims, reading, folding to stereo, clearing
 * stray values, resampling, naming. A failure at a step returns null with a message, so no partly
 * built clip gets out. The asset loader reaches it through ParseAny, and LoadAudioClip is the
 * shortcut that logs a missing file.
 */
#include "engine/audio/audio_clip.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_riff_check.h"
#include "engine/base/log.h"

namespace engine {
namespace {

// A damaged header must not ask for gigabytes: ten minutes is longer than
// any voice or theme the game plays.
constexpr double kMaxClipSeconds = 600;
constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// libsndfile reads the file from memory through these.
struct MemoryFile {
  std::span<const std::byte> bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// A target outside the data fails and leaves the position where it was, but the end itself is
// allowed. With 100 bytes, offset -10 from SEEK_END lands on 90.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : Length(user);
  const sf_count_t to = base + offset;
  if (to < 0 || to > Length(user)) return -1;
  f->at = to;
  return f->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // Gives no more than is left and treats a negative count as zero: at 90 of 100 bytes, a request
  // for 64 copies 10, and the next one returns 0, the end of the file.
  const sf_count_t n = std::clamp<sf_count_t>(Length(user) - f->at, 0, std::max<sf_count_t>(count, 0));
  if (n > 0) std::memcpy(out, f->bytes.data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}

// The file is opened for reading only; this just fills the write entry of libsndfile's callback
// table.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

bool IsWavOrVorbis(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) return true;
  return major == SF_FORMAT_OGG && (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
}

// Why the file's own description cannot be played; empty when it can.
std::string CheckInfo(const SF_INFO& info) {
  if (!IsWavOrVorbis(info.format)) return "not a WAV or OGG Vorbis file";
  if (info.channels < 1 || info.channels > kMaxChannels)
    return std::to_string(info.channels) + " channels (1 to " + std::to_string(kMaxChannels) + " are played)";
  // Rejecting low rates here also keeps the division by the sample rate below away from zero.
  if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
    return "a sample rate of " + std::to_string(info.samplerate) + " Hz";
  // A stream cut short gives no length at all.
  if (info.frames <= 0 || info.frames == SF_COUNT_MAX) return "no sound, or its length is unknown (cut short?)";
  if (static_cast<double>(info.frames) / info.samplerate > kMaxClipSeconds)
    return "longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " s";
  return {};
}

// Interleaved frames with more than two channels become stereo: the first two
// keep their sides, the others join both at half strength.
std::vector<float> FoldToStereo(const std::vector<float>& in, int channels) {
  const std::size_t frames = in.size() / static_cast<std::size_t>(channels);
  std::vector<float> out(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    const float* s = &in[f * static_cast<std::size_t>(channels)];
    // With four channels 0.2, 0.4, 0.1 and 0.3, rest is 0.4 and the frame becomes 0.4, 0.6. The
    // sums are not clamped, so they may pass 1.
    float rest = 0;
    for (int c = 2; c < channels; ++c) rest += s[c];
    out[f * 2] = s[0] + 0.5f * rest;
    out[f * 2 + 1] = s[1] + 0.5f * rest;
  }
  return out;
}

// Swaps in the new samples only on success. sourceSampleRate keeps the file's own rate, so a
// second call on the same clip would convert it again.
bool Resample(AudioClip& clip, std::string& error) {
  if (clip.sourceSampleRate == kMixerSampleRate) return true;
  const double ratio = static_cast<double>(kMixerSampleRate) / clip.sourceSampleRate;
  const std::size_t inFrames = clip.frames();
  const auto channels = static_cast<std::size_t>(clip.channels);
  // Room for the expected length plus 16 spare frames: 100 stereo frames at 24000 Hz have ratio 2,
  // which makes 216 frames or 432 floats. The part the resampler did not fill is cut off
  // afterwards.
  std::vector<float> out((static_cast<std::size_t>(static_cast<double>(inFrames) * ratio) + 16) * channels);
  SRC_DATA data{};
  data.data_in = clip.samples.data();
  data.data_out = out.data();
  data.input_frames = static_cast<long>(inFrames);
  data.output_frames = static_cast<long>(out.size() / channels);
  data.src_ratio = ratio;
  const int failed = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, clip.channels);
  if (failed != 0) {
    error = src_strerror(failed);
    return false;
  }
  out.resize(static_cast<std::size_t>(data.output_frames_gen) * channels);
  clip.samples = std::move(out);
  return true;
}

}  // namespace

AudioClipPtr DecodeAudioClip(std::span<const std::byte> bytes, std::string_view name, std::string& error) {
  const auto refuse = [&](const std::string& why) {
    error = std::string(name) + ": " + why;
    return nullptr;
  };
  if (std::string sizes = CheckRiffSizes(bytes); !sizes.empty()) return refuse("cut short or damaged: " + sizes);
  if (std::string pages = CheckOggPages(bytes); !pages.empty()) return refuse("cut short or damaged: " + pages);
  // Declared before sf so that it is destroyed after it: libsndfile calls back with this pointer
  // until sf_close.
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
  SF_INFO info{};
  SndFile sf(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!sf) return refuse(std::string("not a readable sound (") + sf_strerror(nullptr) + ")");
  // Must come before the resize below, whose size is taken straight from the header's frames and
  // channels.
  if (std::string why = CheckInfo(info); !why.empty()) return refuse(why);

  auto clip = std::make_shared<AudioClip>();
  clip->sourceSampleRate = info.samplerate;
  clip->channels = info.channels;
  clip->samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t read = sf_readf_float(sf.get(), clip->samples.data(), info.frames);
  if (read != info.frames)
    return refuse("cut short: " + std::to_string(read) + " of the " + std::to_string(info.frames) +
                  " frames its header promises");
  if (clip->channels > 2) {
    clip->samples = FoldToStereo(clip->samples, clip->channels);
    clip->channels = 2;
  }
  // Decoders may hand back stray values on hostile input; the mixer relies on finite samples.
  for (float& s : clip->samples)
    if (!std::isfinite(s)) s = 0;
  // The samples must be finite by now, since the resampling filter would spread one NaN over its
  // neighbours.
  if (std::string why; !Resample(*clip, why)) return refuse("cannot be resampled (" + why + ")");
  clip->name = std::string(name);
  // The folder goes first, so that a dot in its name is not taken for the extension:
  // "Sfx.v2/ganar.ogg" becomes "ganar.ogg", then "ganar". A name whose only dot comes first is
  // kept whole.
  const std::size_t slash = clip->name.find_last_of('/');
  if (slash != std::string::npos) clip->name.erase(0, slash + 1);
  const std::size_t dot = clip->name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) clip->name.erase(dot);
  error.clear();
  return clip;
}

AssetResult<AudioClip> AssetLoader<AudioClip>::Load(ResourceFolder& folder, std::string_view path) {
  AnyAsset loaded = folder.LoadTyped(path, kExtensions, typeid(AudioClip), &ParseAny);
  // The message spells out both file names the path can stand for, as callers pass it without an
  // extension.
  if (loaded.missing) {
    const std::string p(path);
    loaded.error = "no sound at \"" + p + "\" (" + p + ".ogg or " + p + ".wav)";
  }
  return AssetResult<AudioClip>::From(std::move(loaded));
}

AnyAsset AssetLoader<AudioClip>::ParseAny(ResourceFolder&, const TextAsset& file) {
  const auto* data = reinterpret_cast<const std::byte*>(file.text.data());
  std::string error;
  AudioClipPtr clip = DecodeAudioClip({data, file.text.size()}, file.path, error);
  if (!clip) return {nullptr, error};
  return {std::move(clip), {}};
}

AudioClipPtr LoadAudioClip(std::string_view path) {
  AssetResult<AudioClip> loaded = LoadAsset<AudioClip>(path);
  // A broken file is logged by the folder, once; a missing one is ours to report.
  if (loaded.missing) Log::Error("[Audio] " + loaded.error);
  return loaded.asset;
}

}  // namespace engine
