/*
 * Reads a clip's bytes from an open C file or from memory the caller keeps alive, both behind
 * VideoReader. Each reader keeps one unlocked read position that Read advances and Seek moves, so
 * it serves one thread at a time.
 */
#include "engine/video/video_reader.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

class FileVideoReader : public VideoReader {
 public:
  FileVideoReader(std::FILE* file, std::int64_t size) : file_(file), size_(size) {}
  ~FileVideoReader() override { std::fclose(file_); }
  FileVideoReader(const FileVideoReader&) = delete;
  FileVideoReader& operator=(const FileVideoReader&) = delete;

  std::int64_t Read(std::span<std::uint8_t> out) override {
    const std::size_t n = std::fread(out.data(), 1, out.size(), file_);
    // Bytes read before an error are still returned; -1 is given only when there were none.
    if (n == 0 && std::ferror(file_) != 0) return -1;
    return static_cast<std::int64_t>(n);
  }
  bool Seek(std::int64_t offset) override {
    return offset >= 0 && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
  }
  std::int64_t Size() const override { return size_; }

 private:
  std::FILE* file_;
  std::int64_t size_;
};

class MemoryVideoReader : public VideoReader {
 public:
  explicit MemoryVideoReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int64_t Read(std::span<std::uint8_t> out) override {
    // at_ never passes the size, so the subtraction cannot wrap; at the end n is 0.
    const std::size_t n = std::min(out.size(), bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, out.begin());
    at_ += n;
    return static_cast<std::int64_t>(n);
  }
  bool Seek(std::int64_t offset) override {
    // An offset equal to the size is allowed, and the next Read then returns 0.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > bytes_.size()) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<VideoReader> OpenVideoFileReader(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  std::int64_t size = -1;
  // A failure here only leaves the size unknown (-1); failing to return to the start is what
  // refuses the file.
  if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
  if (fseeko(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<FileVideoReader>(file, size);
}

std::unique_ptr<VideoReader> OpenVideoMemoryReader(std::span<const std::uint8_t> bytes) {
  return std::make_unique<MemoryVideoReader>(bytes);
}

}  // namespace engine
