// ISO 8601 times, strict and loose: whatever reads strictly also reads loosely
// as the same instant, and a strict time formatted and read back is the same
// time to the tick.

#include "engine/base/iso_time.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  const auto loose = engine::ParseIsoTime(text, engine::IsoTimeMode::Loose);
  const auto strict = engine::ParseIsoTime(text, engine::IsoTimeMode::Strict);
  if (!strict) return 0;
  fuzzing::Require(loose == strict, "a strict time reads the same loosely");
  const auto wall = engine::ToSystemTime(*strict);
  if (!wall) return 0;
  const std::string formatted = engine::FormatIsoUtc(*wall);
  fuzzing::Require(formatted.size() == 28 && formatted.back() == 'Z', "a formatted time has seven digits and a Z");
  fuzzing::Require(engine::ParseIsoTime(formatted, engine::IsoTimeMode::Strict) == strict,
                   "a formatted time reads back to the same tick");
  return 0;
}
