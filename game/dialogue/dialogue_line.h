#pragma once
// One line of a dialogue asset, owned by the asset's line array.

#include <string>
#include <vector>

#include "game/dialogue/dialogue_emotion.h"

namespace kemu {

struct DialogueLine {
  std::string text;                                    // source text (Spanish); may carry rich-text tags
  DialogueEmotion emotion = DialogueEmotion::Neutral;  // shown by the box and the character's animator
  float overrideTextSpeed = 0;                         // seconds per character when > 0; 0: the manager's default
  std::string voiceClip;              // resource path of a per-line clip; unused (voice is per dialogue)
  std::string textKey;                // when set, the UI string of this key formatted with textArgs
  std::vector<std::string> textArgs;  // format arguments of textKey; empty: none
};

// The text a line shows in the source language: its UI string when it names a
// key, else its own text.
std::string SourceText(const DialogueLine& line);

}  // namespace kemu
