#pragma once
// What every fuzz target shares: the input as text, and a check that stops the
// run, as a crash libFuzzer records with its input, when a parser breaks a
// promise its callers rely on (not merely when it crashes).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts with `promise` on standard error when `kept` is false.
void Require(bool kept, const char* promise);

}  // namespace fuzzing
