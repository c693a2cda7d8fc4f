#pragma once
// Where a clip's bytes come from. The player reads only through this, so a
// clip can sit in a file, in memory, or behind something slow; tests put a
// reader here that stalls or fails part-way.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

namespace engine {

// The bytes of a clip. Read may block (a network or a slow card); the player
// only calls it on its worker thread.
class VideoReader {
 public:
  virtual ~VideoReader() = default;
  // Up to out.size() bytes; 0 at the end; -1 on a read failure.
  virtual std::int64_t Read(std::span<std::uint8_t> out) = 0;
  // Moves to `offset` from the start; false when it cannot.
  virtual bool Seek(std::int64_t offset) = 0;
  // Total size in bytes, -1 when unknown.
  virtual std::int64_t Size() const = 0;
};

using VideoReaderFactory = std::function<std::unique_ptr<VideoReader>()>;

// A reader over a file; null when it cannot be opened.
std::unique_ptr<VideoReader> OpenVideoFileReader(const std::filesystem::path& path);
// A reader over bytes in memory, which must outlive it.
std::unique_ptr<VideoReader> OpenVideoMemoryReader(std::span<const std::uint8_t> bytes);

}  // namespace engine
