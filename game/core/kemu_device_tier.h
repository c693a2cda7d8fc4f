#pragma once
// The device's performance class, resolved once from RAM and core count.

#include <cstdint>

namespace kemu {

enum class KemuDeviceTier : std::int32_t { Low = 0, Mid = 1, High = 2 };

const char* KemuDeviceTierName(KemuDeviceTier tier);

}  // namespace kemu
