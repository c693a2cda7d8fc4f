#pragma once
// Readers of the Linux /proc text files behind device facts and memory
// samples. The parsers are pure functions over the file's text so that tests
// can feed them fixtures; ReadProcFileInto does the one read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The value in kB of a "Name:   12345 kB" line (as in /proc/meminfo and
// /proc/self/smaps_rollup); nullopt when the field is absent or malformed.
std::optional<std::int64_t> ParseProcFieldKB(std::string_view text, std::string_view field);

// The file's first bytes, up to the buffer's size, read into `buffer` without
// touching the heap (memory is sampled while the game runs); nullopt when it
// cannot be read. /proc files report a size of 0, so this reads until the end
// or the buffer is full. Enough for the fields that open a /proc file: a field
// cut by the end of the buffer fails to parse rather than reading short.
std::optional<std::string_view> ReadProcFileInto(const std::string& path, std::span<char> buffer);

}  // namespace engine
