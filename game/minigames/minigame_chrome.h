#pragma once
// The objects of one minigame chrome and what its badges show. Built by
// MinigameUIKit::CreateChrome, which keeps it alive through its listeners;
// every piece is held weakly, so a listener that outlives its labels (the
// chrome destroyed with its canvas) does nothing.

#include <functional>
#include <optional>

#include "engine/scene/ref.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace kemu {

class MinigameChrome {
 public:
  // Builds the canvas "MinigameChromeCanvas" with its safe area, close button
  // (calling `onClose`) and both badges, and keeps it across scene changes.
  explicit MinigameChrome(std::function<void()> onClose);

  engine::GameObject* root() const { return root_.get(); }

  // Both score lines; the current line is punched when `score` differs from
  // the one shown last (not on the first showing).
  void ShowScore(int score);
  // The progress badge: hidden without a total, else its label and one
  // segment per step, made anew.
  void ShowProgress() const;

 private:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Text> current_;
  engine::Ref<engine::Text> best_;
  engine::Ref<engine::GameObject> progress_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::RectTransform> segments_;
  std::optional<int> shownScore_;
};

}  // namespace kemu
