/*
 * Ties the minigame chrome to the score and progress events and passes the shared sprite helpers
 * on to KemuUISprites. CreateChrome builds the chrome, fills its badges and subscribes them; the
 * handle it returns owns both subscriptions and the chrome's root object, and gives them up in
 * Destroy or when it is destroyed itself.
 */
#include "game/minigames/minigame_ui_kit.h"

#include <utility>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/minigames/minigame_chrome.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/ui/kemu_ui_sprites.h"

namespace kemu {

MinigameUIKit::ChromeHandle::~ChromeHandle() { Destroy(); }

engine::GameObject* MinigameUIKit::ChromeHandle::Root() const { return root_.get(); }

void MinigameUIKit::ChromeHandle::SetScoreCallback(std::function<void(int)> callback) {
  // Id 0 stands for no listener. The old one goes first, so at most one score listener belongs to
  // a handle.
  if (scoreListener_ != 0) MinigameSessionScore::OnChanged().Unsubscribe(scoreListener_);
  scoreListener_ = callback ? MinigameSessionScore::OnChanged().Subscribe(std::move(callback)) : 0;
}

void MinigameUIKit::ChromeHandle::SetProgressCallback(std::function<void()> callback) {
  if (progressListener_ != 0) MinigameProgress::OnChanged().Unsubscribe(progressListener_);
  progressListener_ = callback ? MinigameProgress::OnChanged().Subscribe(std::move(callback)) : 0;
}

void MinigameUIKit::ChromeHandle::Destroy() {
  // An empty callback only unsubscribes and leaves the id at 0, which is what makes a second
  // Destroy harmless.
  SetScoreCallback({});
  SetProgressCallback({});
  if (engine::GameObject* root = root_.get()) root->engine().Destroy(root);
  root_ = nullptr;
}

std::unique_ptr<MinigameUIKit::ChromeHandle> MinigameUIKit::CreateChrome(std::function<void()> onClose) {
  auto handle = std::make_unique<ChromeHandle>();
  // Shared because both callbacks below capture it: they keep the chrome object alive after this
  // function returns, when the local pointer is gone.
  auto chrome = std::make_shared<MinigameChrome>(std::move(onClose));
  handle->root_ = chrome->root();
  // The events report only later changes, so the badges are filled once by hand before
  // subscribing.
  chrome->ShowScore(MinigameSessionScore::Current());
  chrome->ShowProgress();
  handle->SetScoreCallback([chrome](int score) { chrome->ShowScore(score); });
  handle->SetProgressCallback([chrome] { chrome->ShowProgress(); });
  return handle;
}

engine::GameObject* MinigameUIKit::CreateRoundCloseButton(engine::Transform& parent, std::function<void()> onClose,
                                                          float size) {
  return KemuUISprites::CreateRoundCloseButton(parent, std::move(onClose), size);
}

std::shared_ptr<engine::Sprite> MinigameUIKit::GetOutlineSprite() { return KemuUISprites::Outline(); }

void MinigameUIKit::PunchScale(engine::RectTransform* target) { KemuUISprites::PunchScale(target); }

}  // namespace kemu
