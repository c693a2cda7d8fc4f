#pragma once
// The one language type of the game: interface texts use the first three,
// dialogues all four.

#include <cstdint>

namespace kemu {

enum class DialogueLanguage : std::int32_t { Spanish = 0, English = 1, German = 2, Raramuri = 3 };

}  // namespace kemu
