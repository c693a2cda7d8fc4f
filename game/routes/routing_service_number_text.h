#pragma once
// Numbers in the texts sent to the street and routing services: invariant
// culture (decimal point, leading minus, no grouping, no exponent), the
// shortest digits that read back as the same double.

#include <string>

namespace kemu {

std::string ShortestRoundTripText(double value);

}  // namespace kemu
