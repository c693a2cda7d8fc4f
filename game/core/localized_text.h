#pragma once
// Keeps the text labels on its object (rich-text and plain) in the current
// language while enabled.

#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_label.h"

namespace engine {
class GameObject;
}

namespace kemu {

class LocalizedText : public engine::Component {
 public:
  // Clave del texto en la tabla de UI (ej. menu.jugar).
  std::string key;

  // The object's LocalizedText (added when absent) showing `clave`; nullptr
  // for a missing object.
  static LocalizedText* Bind(engine::GameObject* objetivo, const std::string& clave);
  void SetKey(const std::string& newKey);
  void Apply();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FindLabels();

  engine::Ref<engine::RichTextLabel> _tmpText;
  engine::Ref<engine::Text> _uiText;
  engine::ListenerId _suscripcion = 0;
};

}  // namespace kemu
