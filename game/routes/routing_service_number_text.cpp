#include "game/routes/routing_service_number_text.h"

#include <charconv>
#include <cmath>

namespace kemu {

std::string ShortestRoundTripText(double value) {
  // Services reject "nan" and exponents; a non-finite coordinate is a bug
  // upstream, and 0 keeps the text well-formed.
  if (!std::isfinite(value)) value = 0;
  char buffer[400];  // fixed notation of the largest double fits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace kemu
