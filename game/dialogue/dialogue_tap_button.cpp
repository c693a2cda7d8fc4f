/*
 * Eases the object's scale towards a pressed or rest size every frame and asks the running
 * dialogue to advance on release. The pointer callbacks only set a flag, which Update turns into
 * motion.
 */
#include "game/dialogue/dialogue_tap_button.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {

void DialogueTapButton::Awake() { _baseScale = transform().localScale(); }

void DialogueTapButton::Update() {
  const engine::Vector3 target = _pressing ? _baseScale * pressScale : _baseScale;
  const engine::Vector3 current = transform().localScale();
  // Capped at 1 so a long frame lands on the target without overshooting: 0.1 s at speed 18 gives
  // 1.8, cut to 1.
  const float k = std::clamp(static_cast<float>(engine::Time::deltaTime()) * scaleSpeed, 0.0f, 1.0f);
  transform().SetLocalScale(current + (target - current) * k);
}

void DialogueTapButton::OnPointerDown(const engine::PointerEventData& /*event*/) { _pressing = true; }

void DialogueTapButton::OnPointerUp(const engine::PointerEventData& /*event*/) {
  _pressing = false;
  DialogueManager* m = DialogueManager::Instance();
  if (m && m->IsDialogueActive()) m->Advance();
}

}  // namespace kemu
