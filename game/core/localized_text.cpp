/*
 * Shows the text of one key on the labels beside the component and rewrites it when the language
 * changes. Binding, enabling and the language event all end in Apply, which looks the text up and
 * writes it to whichever labels exist. The subscription lasts from OnEnable to OnDisable, so the
 * captured pointer is not called while the component is disabled.
 */
#include "game/core/localized_text.h"

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "game/core/localization_settings.h"
#include "game/core/ui_strings.h"

namespace kemu {

LocalizedText* LocalizedText::Bind(engine::GameObject* objetivo, const std::string& clave) {
  if (!objetivo) return nullptr;
  auto* lt = objetivo->GetComponent<LocalizedText>();
  if (!lt) lt = objetivo->AddComponent<LocalizedText>();
  lt->SetKey(clave);
  return lt;
}

void LocalizedText::SetKey(const std::string& newKey) {
  key = newKey;
  Apply();
}

void LocalizedText::FindLabels() {
  // Only empty references are looked up, so a label added after Awake is found by a later Apply.
  if (!_tmpText) _tmpText = gameObject().GetComponent<engine::RichTextLabel>();
  if (!_uiText) _uiText = gameObject().GetComponent<engine::Text>();
}

void LocalizedText::Awake() {
  FindLabels();
  if (!_tmpText && !_uiText)
    engine::Log::Warning("[LocalizedText] '" + gameObject().name() +
                         "' no tiene etiqueta de texto: anade un Text o un RichTextLabel al mismo objeto.");
}

void LocalizedText::OnEnable() {
  _suscripcion = LocalizationSettings::OnLanguageChanged().Subscribe([this](DialogueLanguage) { Apply(); });
  // Catches up with a language change missed while disabled.
  Apply();
}

void LocalizedText::OnDisable() {
  LocalizationSettings::OnLanguageChanged().Unsubscribe(_suscripcion);
  _suscripcion = 0;
}

void LocalizedText::Apply() {
  // Without a key the labels keep the text they already have.
  if (key.empty()) return;
  FindLabels();
  const std::string texto = UIStrings::Get(key, LocalizationSettings::CurrentLanguage());
  if (engine::RichTextLabel* rich = _tmpText.get()) {
    rich->SetText(texto);
    rich->ForceMeshUpdate();  // nothing else lays a static label out again
  }
  if (engine::Text* label = _uiText.get()) label->text = texto;
}

}  // namespace kemu
