#pragma once
// The code-built interface of the minigames: the chrome that floats above
// every open minigame (close button, score badge and progress badge inside the
// safe area) and the shared pieces the minigame screens draw with. The
// generated sprites, the round close button and the punch live with the other
// shared interface sprites (KemuUISprites); the kit hands them on, so each has
// one home.

#include <functional>
#include <memory>

#include "engine/base/event.h"
#include "engine/scene/ref.h"

namespace engine {
class GameObject;
class RectTransform;
struct Sprite;
class Transform;
}  // namespace engine

namespace kemu {

class MinigameUIKit {
 public:
  static constexpr int ChromeSortOrder = 1000;  // below the minigame fade overlay (1500)
  static constexpr float CloseButtonSize = 92;  // canvas units of the 1080 x 2340 reference

  class ChromeHandle {
   public:
    ChromeHandle() = default;
    ChromeHandle(const ChromeHandle&) = delete;
    ChromeHandle& operator=(const ChromeHandle&) = delete;
    ~ChromeHandle();

    // The chrome's persistent canvas object "MinigameChromeCanvas"; nullptr
    // once destroyed.
    engine::GameObject* Root() const;

    // Replace what the score and progress events do (the badges' own
    // refreshes by default); an empty callback unsubscribes.
    void SetScoreCallback(std::function<void(int)> callback);
    void SetProgressCallback(std::function<void()> callback);

    // Unsubscribes both listeners and destroys the chrome; a second call does nothing.
    void Destroy();

   private:
    friend class MinigameUIKit;
    engine::Ref<engine::GameObject> root_;
    engine::ListenerId scoreListener_ = 0;
    engine::ListenerId progressListener_ = 0;
  };

  // Builds the chrome on a persistent overlay canvas; its close button calls
  // `onClose`. The badges show the current score and progress at once and
  // follow their events until the handle is destroyed.
  static std::unique_ptr<ChromeHandle> CreateChrome(std::function<void()> onClose);

  // The round orange close button "CloseButton" under `parent`, size x size.
  static engine::GameObject* CreateRoundCloseButton(engine::Transform& parent, std::function<void()> onClose,
                                                    float size);
  // White rounded-square ring, 96 x 96, 6 px opaque and filled at 14 %, sliced 40.
  static std::shared_ptr<engine::Sprite> GetOutlineSprite();
  // A short scale pulse of `target` on the persistent host; nothing without one.
  static void PunchScale(engine::RectTransform* target);
};

}  // namespace kemu
