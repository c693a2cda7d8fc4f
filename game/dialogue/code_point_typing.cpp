/*
 * Waits once per UTF-16 unit: U+1F600 lies above 0xFFFF, so 0.05 s per unit gives 0.1 s.
 */
#include "game/dialogue/code_point_typing.h"

namespace kemu {

engine::Routine WaitAfterCodePoint(char32_t c, float secondsPerUnit) {
  const int units = c > 0xFFFF ? 2 : 1;
  for (int u = 0; u < units; ++u) {
    if (secondsPerUnit > 0)
      co_await engine::WaitSeconds{secondsPerUnit};
    else
      co_await engine::NextFrame{};
  }
}

}  // namespace kemu
