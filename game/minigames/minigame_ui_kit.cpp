#include "game/minigames/minigame_ui_kit.h"

#include <utility>

#include "game/ui/kemu_ui_sprites.h"

namespace kemu {

MinigameUIKit::ChromeHandle::~ChromeHandle() { Destroy(); }

engine::GameObject* MinigameUIKit::ChromeHandle::Root() const { return root_.get(); }

void MinigameUIKit::ChromeHandle::SetScoreCallback(std::function<void(int)> /*callback*/) {}

void MinigameUIKit::ChromeHandle::SetProgressCallback(std::function<void()> /*callback*/) {}

void MinigameUIKit::ChromeHandle::Destroy() {}

std::unique_ptr<MinigameUIKit::ChromeHandle> MinigameUIKit::CreateChrome(std::function<void()> /*onClose*/) {
  return std::make_unique<ChromeHandle>();
}

engine::GameObject* MinigameUIKit::CreateRoundCloseButton(engine::Transform& parent, std::function<void()> onClose,
                                                          float size) {
  return KemuUISprites::CreateRoundCloseButton(parent, std::move(onClose), size);
}

std::shared_ptr<engine::Sprite> MinigameUIKit::GetOutlineSprite() { return KemuUISprites::Outline(); }

void MinigameUIKit::PunchScale(engine::RectTransform* target) { KemuUISprites::PunchScale(target); }

}  // namespace kemu
