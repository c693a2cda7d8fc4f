#pragma once
// The modal dialog of every screen built on the canvas UI, built in code on
// its own overlay canvas (sort order 900). Only one modal is open at a time:
// showing a new one closes the open one first, running its onClosed.
//
// Close contract: onClosed runs exactly once per modal, whatever ends it: a
// button, the close X, a background tap, a caller's Close, the next Show, or
// the destruction of its canvas object with the scene. Callbacks are kept
// across frames, so they must hold Refs, not raw pointers, to scene objects.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/ref.h"
#include "engine/ui/canvas/graphic.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class RectTransform;
class Transform;
}  // namespace engine

namespace kemu {

class KemuModalKit {
 public:
  static constexpr int SortOrder = 900;
  static constexpr float CardWidth = 900;       // canvas units
  static constexpr float CloseButtonSize = 76;  // canvas units

  enum class FieldKind { Text = 0, Email = 1, Pin = 2, Password = 3 };

  struct FieldSpec {
    std::string id;           // default empty = "campo" + index in Options::fields
    std::string placeholder;  // default empty
    FieldKind kind = FieldKind::Text;
  };

  class Handle;

  struct Options {
    std::string title;                                  // title line; default empty = none
    std::string message;                                // body text; default empty = none
    bool showCloseX = true;                             // round close button in the card's corner
    bool passwordField = false;                         // one password input before the extra fields
    std::string passwordPlaceholder;                    // default empty = UI string "comun.tu_password"
    std::string primaryLabel;                           // default empty = no primary button
    std::function<void(const std::string&)> onPrimary;  // gets the password text ("" without one)
    bool closeOnPrimary = true;
    std::string secondaryLabel;                           // default empty = no secondary button
    std::function<void(const std::string&)> onSecondary;  // gets the password text
    bool closeOnSecondary = true;
    bool closeOnBackgroundTap = true;  // a tap on the dimmed background closes
    std::function<void()> onClosed;    // once, whatever closed the modal
    std::vector<FieldSpec> fields;     // extra single-line inputs, after the password input
    std::function<void(const std::shared_ptr<Handle>&)> onPrimaryHandle;  // after onPrimary, for validating callers
  };

  class Handle : public std::enable_shared_from_this<Handle> {
   public:
    // The modal's canvas object; nullptr once the modal is closed.
    engine::GameObject* Root() const { return root_.get(); }
    void Close();
    // Text of the extra field `id`; empty for an unknown id or a destroyed input.
    std::string GetText(const std::string& id) const;
    // The password input's text; empty without one.
    std::string PasswordText() const;
    // Shows `mensaje` on the error line (hidden while empty); a non-empty one vibrates.
    void SetError(const std::string& mensaje);
    // Locks every input and button while busy; the chosen button's label shows
    // `textoOcupado` while busy (when non-empty), its own label otherwise.
    void SetBusy(bool busy, const std::string& textoOcupado, bool enBotonSecundario);

    engine::Ref<engine::InputField> passwordInput;
    engine::Ref<engine::Text> errorLabel;
    engine::Ref<engine::Button> primaryButton, secondaryButton;
    engine::Ref<engine::Text> primaryLabel, secondaryLabelTmp;
    std::string primaryOriginalText, secondaryOriginalText;
    std::function<void()> onClosed;  // cleared when it has run
    std::map<std::string, engine::Ref<engine::InputField>> fields;

   private:
    friend class KemuModalKit;
    void RootDestroyed();
    void HideError();
    void Relayout() const;

    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::RectTransform> card_;
    std::vector<engine::Ref<engine::InputField>> submitOrder_;
  };

  // Builds and shows the modal; nullptr for missing options.
  static std::shared_ptr<Handle> Show(const Options* options);
  static std::shared_ptr<Handle> Show(const Options& options) { return Show(&options); }
  // Title, message, one "understood" button that only closes, the close X.
  static std::shared_ptr<Handle> ShowInfo(const std::string& title, const std::string& message,
                                          std::function<void()> onClosed);
  // The open modal's handle, or nullptr.
  static std::shared_ptr<Handle> Current();
  // Forgets the open modal of an earlier run without calling its onClosed
  // (its root went with that run's engine).
  static void ResetStatics() { _current.reset(); }
  // The shared white rounded-rectangle nine-slice sprite.
  static std::shared_ptr<engine::Sprite> GetRoundedSprite();

 private:
  static void CloseOpenModals();
  static engine::GameObject* BuildCanvas(Handle& h, const Options& o);
  static engine::GameObject* BuildCard(engine::GameObject& root, const Options& o);
  static void BuildInputs(Handle& h, engine::GameObject& card, const Options& o);
  static void BuildButtons(Handle& h, engine::GameObject& card, const Options& o);
  static void WireSubmitOrder(Handle& h);

  // One action button of the card and what its press does, in order.
  struct Accion {
    const char* nombre;
    std::string label;
    engine::Color relleno;
    std::function<void(const std::string&)> alPulsar;               // gets the password text
    std::function<void(const std::shared_ptr<Handle>&)> conHandle;  // then the handle
    bool cerrar;                                                    // then closes
  };
  static engine::Button* BuildAction(Handle& h, engine::GameObject& card, Accion a, engine::Text*& label);

  static engine::Text* CreateLabel(engine::Transform& parent, const std::string& name, const std::string& text,
                                   int size, engine::FontStyle style, engine::Color color);
  static engine::InputField* CreateInputField(engine::Transform& parent, const std::string& name,
                                              const std::string& placeholder, FieldKind kind);
  static engine::InputField* CreatePasswordField(engine::Transform& parent, const std::string& placeholder);
  static engine::Button* CreateActionButton(engine::Transform& parent, const std::string& name,
                                            const std::string& label, engine::Color fill, engine::Color textColor,
                                            engine::Text*& labelOut);
  static void StretchFull(engine::RectTransform& rt);

  static std::shared_ptr<Handle> _current;
};

}  // namespace kemu
