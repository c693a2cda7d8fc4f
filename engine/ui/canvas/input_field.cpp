/*
 * Holds the text of an input field and passes every edit through one filter. Type, Backspace and
 * Escape go through SetText, which filters, refreshes the label and placeholder, and raises
 * onValueChanged if the stored text differs. Focus gates the keyboard methods but not SetText, so
 * code can set the text at any time.
 */
#include "engine/ui/canvas/input_field.h"

#include <cctype>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/graphic.h"

namespace engine {
namespace {

bool Accepts(unsigned char c, InputField::ContentType type) {
  if (c == '\n' || c == '\r') return false;  // single-line everywhere for now
  if (type == InputField::ContentType::Pin) return std::isdigit(c) != 0;
  if (type == InputField::ContentType::EmailAddress) return std::isspace(c) == 0;
  return true;
}

}  // namespace

std::string InputField::Filter(std::string_view value, ContentType type, int limit) {
  std::string out;
  for (char ch : value) {
    // Only kept characters count towards the limit: "1a2b3" as a Pin with limit 2 gives "12".
    if (limit > 0 && static_cast<int>(out.size()) >= limit) break;
    // The cast matters: the <cctype> functions are undefined for negative values, which a plain
    // char may hold.
    if (Accepts(static_cast<unsigned char>(ch), type)) out.push_back(ch);
  }
  return out;
}

void InputField::SetText(std::string_view value) {
  const std::string before = text_;
  SetTextWithoutNotify(value);
  if (text_ != before) onValueChanged.InvokeIsolated("[InputField] " + name(), text_);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
  // Filter builds a new string before text_ is replaced, so value may be a view into text_, as
  // Backspace passes.
  text_ = Filter(value, contentType, characterLimit);
  Refresh();
}

std::string InputField::DisplayText() const {
  return contentType == ContentType::Password ? std::string(text_.size(), '*') : text_;
}

void InputField::ActivateInputField() {
  // Returning when already focused keeps a second press from overwriting textOnFocus_ with
  // half-edited text.
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  textOnFocus_ = text_;
}

void InputField::DeactivateInputField() { focused_ = false; }

void InputField::Type(std::string_view characters) {
  if (!focused_ || !IsInteractable()) return;
  SetText(text_ + std::string(characters));
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  SetText(std::string_view(text_).substr(0, text_.size() - 1));
}

bool InputField::Submit() {
  if (!focused_ || !IsInteractable()) return false;
  onSubmit.InvokeIsolated("[InputField] " + name(), text_);
  return true;
}

void InputField::Escape() {
  if (!focused_) return;
  focused_ = false;
  // The focus is already gone here, so onValueChanged listeners see an unfocused field.
  if (restoreOriginalTextOnEscape) SetText(textOnFocus_);
}

void InputField::Refresh() {
  if (Text* label = textComponent.get()) label->text = DisplayText();
  if (Text* hint = placeholder.get()) hint->gameObject().SetActive(text_.empty());
}

}  // namespace engine
