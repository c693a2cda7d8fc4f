#pragma once
// The director's tests share this scene: a host 25 units before the guide,
// the map already at the dialogue zoom, dialogues ended by the test itself.

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "tests/support/dialogue_camera_world.h"

namespace kemu::test {

class DialogueCameraDirectorTest : public ::testing::Test {
 protected:
  DialogueCameraWorld w;
  HablanteDePrueba host = w.AddHost("Anfitrion", {0, 0, 25});
  DialogueCameraDirector* d = nullptr;
  engine::Vector3 orbitPos{};

  void SetUp() override {
    w.dialogues->autoAdvanceEnabled = false;  // the tests end each dialogue themselves
    w.map->SetZoom(20);                       // already the dialogue zoom: no zoom change, no tile wait
    w.Step();
    orbitPos = Camara().position();
  }
  DialogueCameraDirector& AddDirector(const std::function<void(DialogueCameraDirector&)>& set = {}) {
    engine::GameObject* o = w.world.engine().CreateObject("DialogueCameraDirector");
    o->SetActive(false);
    d = o->AddComponent<DialogueCameraDirector>();
    if (set) set(*d);
    o->SetActive(true);
    w.Step();
    return *d;
  }
  engine::Transform& Camara() const { return w.camera->transform(); }
  void Hablar(const HablanteDePrueba& h) { ASSERT_TRUE(w.dialogues->StartDialogue(h.dialogue)); }
  void Callar() { w.dialogues->ForceEndDialogue(); }
  // The framing the director holds once settled.
  engine::Vector3 Encuadre(const HablanteDePrueba& h) const {
    return d->ResolveFocusCameraPosition(&h.object->transform(), d->RotacionEncuadre());
  }
  // A finger on the touchscreen (without a touch guard, every pressed slot is a real finger).
  void Dedo(engine::TouchPhase fase) {
    engine::Input& input = engine::Input::For(w.world.engine());
    input.touchscreenPresent = true;
    input.InjectTouch(1, fase, {540, 1200});
  }
};

}  // namespace kemu::test
