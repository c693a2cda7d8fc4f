#pragma once
// The pace of the dialogue typewriters that type a line by code point, so a
// label never holds half a UTF-8 sequence. Authored typing speeds count
// UTF-16 units, so a character outside the basic plane (an emoji) takes two
// waits.

#include "engine/scene/routine.h"

namespace kemu {

// The wait after showing code point `c`: `secondsPerUnit` of game time per
// UTF-16 unit of it, or a frame per unit when `secondsPerUnit` is 0 or less.
engine::Routine WaitAfterCodePoint(char32_t c, float secondsPerUnit);

}  // namespace kemu
