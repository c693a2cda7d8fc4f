#pragma once
// A single-line text input. The text is filtered by the content type and the
// character limit whether it is typed or set from code, so a PIN field can
// never hold more than its digits. Typing reaches the field only while it is
// focused and interactable; tests and input backends call Type/Submit.
//
// Events are raised on the main thread, in the frame of the edit:
// onValueChanged after every change of the text, onSubmit when the keyboard's
// Done or Enter is pressed in the focused field (with the current text).

#include <string>
#include <string_view>

#include "engine/base/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/canvas/selectable.h"

namespace engine {

class Text;

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, EmailAddress, Pin, Password };
  enum class LineType { SingleLine, MultiLineSubmit };

  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  int characterLimit = 0;  // characters; 0 = no limit
  bool restoreOriginalTextOnEscape = true;  // Escape puts back the text the field had on focus
  bool selectAllOnFocus = true;             // focusing selects the whole text
  bool hideMobileInput = false;             // hides the platform's text box above the soft keyboard
  Ref<Text> textComponent;                  // shows the (masked) text
  Ref<Text> placeholder;                    // shown while the text is empty

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  // Sets the filtered text; raises onValueChanged when it changed.
  void SetText(std::string_view value);
  void SetTextWithoutNotify(std::string_view value);
  // What the text label shows: the text, or one '*' per character for a password.
  std::string DisplayText() const;

  bool isFocused() const { return focused_; }
  // Gives the field the focus (when interactable) so that typing reaches it.
  void ActivateInputField();
  void DeactivateInputField();
  // A press on the field focuses it.
  void OnPointerDown(Vector2 /*screenPoint*/) override { ActivateInputField(); }

  // Keyboard input into the focused field; ignored otherwise.
  void Type(std::string_view characters);
  void Backspace();
  // Done / Enter: raises onSubmit when focused and interactable; returns whether it did.
  bool Submit();
  // Escape: drops the focus, putting back the text of focus time when asked to.
  void Escape();

  // The value filtered for a content type and a limit (0 = none).
  static std::string Filter(std::string_view value, ContentType type, int limit);

 private:
  void Refresh();

  std::string text_;
  std::string textOnFocus_;
  bool focused_ = false;
};

}  // namespace engine
