#pragma once
// A clip asset: where its bytes come from, and what probing found. Probing
// opens the container once (through a VideoReader) to learn the picture's
// size, frame rate, length and sound tracks; playing opens a fresh reader.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/asset_reader.h"
#include "engine/video/video_reader.h"

namespace engine {

struct VideoClipInfo {
  std::uint32_t width = 0, height = 0;
  double frameRate = 0;  // frames per second
  double length = 0;     // seconds
  std::uint16_t audioTrackCount = 0;
};

class VideoClip {
 public:
  // Probes the file (size, frame rate, length, audio tracks). Null, the error
  // logged, when the file is missing or holds no video stream.
  static std::shared_ptr<const VideoClip> FromFile(const std::filesystem::path& path);
  // A clip whose bytes come from `reader` when played (tests stall or fail it);
  // `info` as probed elsewhere (e.g. from FromFile of the same file).
  static std::shared_ptr<const VideoClip> WithReader(VideoReaderFactory reader, VideoClipInfo info, std::string name);

  const std::string& name() const { return name_; }
  std::uint32_t width() const { return info_.width; }
  std::uint32_t height() const { return info_.height; }
  double frameRate() const { return info_.frameRate; }
  double length() const { return info_.length; }  // seconds
  std::uint16_t audioTrackCount() const { return info_.audioTrackCount; }
  const VideoClipInfo& info() const { return info_; }
  // A fresh reader at the start of the bytes; null when they cannot be opened.
  std::unique_ptr<VideoReader> OpenReader() const;

  VideoClip(VideoReaderFactory reader, VideoClipInfo info, std::string name);

 private:
  VideoReaderFactory reader_;
  VideoClipInfo info_;
  std::string name_;
};

// Probes the bytes `reader` gives. On failure returns false and sets `error`
// to a message naming `name` and what is wrong.
bool ProbeVideo(VideoReader& reader, std::string_view name, VideoClipInfo& info, std::string& error);

template <>
struct AssetLoader<VideoClip> {
  static constexpr std::string_view kExtensions[] = {".mp4"};
  static AssetResult<VideoClip> Load(ResourceFolder& folder, std::string_view path);
  static AnyAsset ParseAny(ResourceFolder& folder, const TextAsset& file);
};

// Through the asset system like LoadAudioClip: "KeMuVideo/intro_kemu" ->
// <resources>/KeMuVideo/intro_kemu.mp4. Null (the error logged) when missing
// or not a video.
std::shared_ptr<const VideoClip> LoadVideoClip(std::string_view path);

}  // namespace engine
