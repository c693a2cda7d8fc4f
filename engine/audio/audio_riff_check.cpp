#include "engine/audio/audio_riff_check.h"

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

std::uint32_t ReadSize(std::span<const std::byte> bytes, std::size_t at, bool bigEndian) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]);
    v |= bigEndian ? b << (8 * (3 - i)) : b << (8 * i);
  }
  return v;
}

bool HasTag(std::span<const std::byte> bytes, std::size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

std::string Promise(const char* what, std::uint64_t promised, std::uint64_t held) {
  return std::string(what) + " promises " + std::to_string(promised) + " bytes, the file holds " +
         std::to_string(held);
}

}  // namespace

std::string CheckRiffSizes(std::span<const std::byte> bytes) {
  const bool big = HasTag(bytes, 0, "RIFX");
  if ((!big && !HasTag(bytes, 0, "RIFF")) || bytes.size() < 12) return {};
  const std::uint64_t riff = ReadSize(bytes, 4, big);
  if (riff + 8 > bytes.size()) return Promise("the RIFF header", riff + 8, bytes.size());
  // Walk the chunks up to the sound data; what follows it is no longer ours to judge.
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint64_t size = ReadSize(bytes, at + 4, big);
    const std::uint64_t end = at + 8 + size;
    if (end > bytes.size()) return Promise(HasTag(bytes, at, "data") ? "the data chunk" : "a chunk", end, bytes.size());
    if (HasTag(bytes, at, "data")) return {};
    at = static_cast<std::size_t>(end + (size & 1));  // chunks are padded to even sizes
  }
  return {};
}

std::string CheckOggPages(std::span<const std::byte> bytes) {
  if (!HasTag(bytes, 0, "OggS")) return {};
  constexpr std::size_t kHeader = 27;  // fixed part of a page header, up to its segment count
  constexpr auto kEndOfStream = std::byte{0x04};
  std::size_t at = 0;
  bool ended = false;
  while (at < bytes.size()) {
    if (!HasTag(bytes, at, "OggS")) {
      if (ended) return {};  // a tag appended after the stream is not ours to judge
      return "no Ogg page where one should begin, at byte " + std::to_string(at);
    }
    if (at + kHeader > bytes.size()) return "a page header is cut short at byte " + std::to_string(at);
    const auto segments = static_cast<std::size_t>(bytes[at + 26]);
    if (at + kHeader + segments > bytes.size()) return "a page's segment table is cut short";
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += static_cast<std::size_t>(bytes[at + kHeader + i]);
    const std::size_t end = at + kHeader + segments + body;
    if (end > bytes.size()) return Promise("a page", end - at, bytes.size() - at);
    ended = (bytes[at + 5] & kEndOfStream) != std::byte{0};
    at = end;
  }
  return ended ? std::string() : "the stream has no last page";
}

}  // namespace engine
