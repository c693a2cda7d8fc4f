#pragma once
// The speaker's expression on a line; stored in assets as its number.

namespace kemu {

enum class DialogueEmotion : int { Neutral = 0, Happy = 1, Sad = 2, Angry = 3, Surprised = 4, Serious = 5 };

inline constexpr int kDialogueEmotionCount = 6;

}  // namespace kemu
