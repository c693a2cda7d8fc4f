/*
 * Turns a video file into a clip that holds its probed figures and a factory that reopens its
 * bytes. FromFile takes a plain path and LoadVideoClip goes through the resources folder; both run
 * ProbeVideo on a temporary reader and end in WithReader. OpenReader later runs the stored
 * factory, so playback does not share the reader that probing used.
 */
#include "engine/video/video_clip.h"

#include "engine/base/log.h"
#include "engine/video/video_decoder.h"

namespace engine {
namespace {

// Cuts the folders and the last extension: "KeMuVideo/intro.v2.mp4" gives "intro.v2". A name whose
// only dot comes first, like ".mp4", stays whole.
std::string StemOf(std::string_view path) {
  std::string name(path);
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The lambda owns its copy of the path, so readers can be opened after the caller's path is gone.
VideoReaderFactory FileReaders(std::filesystem::path path) {
  return [path = std::move(path)] { return OpenVideoFileReader(path); };
}

}  // namespace

VideoClip::VideoClip(VideoReaderFactory reader, VideoClipInfo info, std::string name)
    : reader_(std::move(reader)), info_(info), name_(std::move(name)) {}

std::shared_ptr<const VideoClip> VideoClip::WithReader(VideoReaderFactory reader, VideoClipInfo info,
                                                       std::string name) {
  return std::make_shared<const VideoClip>(std::move(reader), info, std::move(name));
}

std::unique_ptr<VideoReader> VideoClip::OpenReader() const { return reader_ ? reader_() : nullptr; }

// Opens a decoder just for its figures. The reader is left wherever probing stopped, and on
// failure info keeps its old values.
bool ProbeVideo(VideoReader& reader, std::string_view name, VideoClipInfo& info, std::string& error) {
  VideoDecoder decoder(reader, name);
  if (!decoder.Open()) {
    error = decoder.error();
    return false;
  }
  info = decoder.info();
  error.clear();
  return true;
}

std::shared_ptr<const VideoClip> VideoClip::FromFile(const std::filesystem::path& path) {
  std::unique_ptr<VideoReader> reader = OpenVideoFileReader(path);
  if (!reader) {
    Log::Error("[Video] Cannot open \"" + path.string() + "\".");
    return nullptr;
  }
  VideoClipInfo info;
  std::string error;
  if (!ProbeVideo(*reader, path.string(), info, error)) {
    Log::Error("[Video] " + error);
    return nullptr;
  }
  return WithReader(FileReaders(path), info, StemOf(path.string()));
}

AssetResult<VideoClip> AssetLoader<VideoClip>::Load(ResourceFolder& folder, std::string_view path) {
  AnyAsset loaded = folder.LoadTyped(path, kExtensions, typeid(VideoClip), &ParseAny);
  // Names both the path asked for and the file looked for, since callers leave the extension out.
  if (loaded.missing) loaded.error = "no video at \"" + std::string(path) + "\" (" + std::string(path) + ".mp4)";
  return AssetResult<VideoClip>::From(std::move(loaded));
}

// Probed from the bytes the folder read; played from the file itself, so the
// clip streams as it plays instead of keeping a copy.
AnyAsset AssetLoader<VideoClip>::ParseAny(ResourceFolder& folder, const TextAsset& file) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.text.data());
  std::unique_ptr<VideoReader> reader = OpenVideoMemoryReader({bytes, file.text.size()});
  VideoClipInfo info;
  std::string error;
  if (!ProbeVideo(*reader, file.path, info, error)) return {nullptr, error};
  // The file readers know nothing of the resources folder, so its root is joined on here.
  const std::filesystem::path onDisk = std::filesystem::path(folder.root()) / file.path;
  return {VideoClip::WithReader(FileReaders(onDisk), info, StemOf(file.path)), {}};
}

std::shared_ptr<const VideoClip> LoadVideoClip(std::string_view path) {
  AssetResult<VideoClip> loaded = LoadAsset<VideoClip>(path);
  // A broken file is logged by the folder, once; a missing one is ours to report.
  if (loaded.missing) Log::Error("[Video] " + loaded.error);
  return loaded.asset;
}

}  // namespace engine
