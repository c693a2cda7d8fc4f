/*
 * Opens, tracks and closes the single modal dialog. Show closes whatever is open, builds a canvas
 * and card around a new shared Handle and stores it in _current, while the buttons, inputs and
 * canvas watcher reach the Handle through weak references. Button presses, background taps, a
 * following Show and the loss of the canvas all lead to Handle::Close, which forgets the Handle,
 * destroys the canvas and runs onClosed. Show needs a running engine and returns nullptr without
 * one.
 */
#include "game/ui/kemu_modal_kit.h"

#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/vertical_layout_group.h"
#include "game/core/kemu_brand_colors.h"
#include "game/core/ui_strings.h"
#include "game/ui/kemu_ui_hooks.h"
#include "game/ui/kemu_ui_sprites.h"

namespace kemu {
namespace {

// A callback that throws must not leave the kit half-closed or stop the others.
template <typename Fn, typename... Args>
void Llamar(const char* que, const Fn& fn, Args&&... args) {
  if (!fn) return;
  try {
    fn(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[KemuModalKit] ") + que + " failed: " + e.what());
  } catch (...) {
    engine::Log::Error(std::string("[KemuModalKit] ") + que + " failed.");
  }
}

// Tells the handle when the canvas goes away without Close (a scene change),
// so that its onClosed still runs once.
class KemuModalRootWatch : public engine::Component {
 public:
  std::function<void()> onDestroyed;

 protected:
  void OnDestroy() override {
    auto callback = std::move(onDestroyed);
    onDestroyed = nullptr;
    if (callback) callback();
  }
};

// More modals than this opening from onClosed callbacks is a loop in the caller.
constexpr int kMaxCierresEncadenados = 8;

}  // namespace

std::shared_ptr<KemuModalKit::Handle> KemuModalKit::_current;

// --- Handle -----------------------------------------------------------------

void KemuModalKit::Handle::Close() {
  // Forgotten before onClosed runs, so a Show inside that callback finds nothing open and does not
  // come back to this modal. The reset may drop the kit's own reference, so callers must hold a
  // shared_ptr during the call. An old Handle closed late leaves a newer _current alone.
  if (_current.get() == this) _current.reset();
  if (engine::GameObject* root = root_.get()) {
    // Hidden at once so nothing can tap it again before it is destroyed at the end of the frame.
    root->SetActive(false);
    root->engine().Destroy(root);
  }
  root_.Reset();
  auto callback = std::move(onClosed);
  // A moved-from std::function may still hold something, so it is cleared explicitly; a nested or
  // later Close then finds no callback to run.
  onClosed = nullptr;
  Llamar("onClosed", callback);
}

void KemuModalKit::Handle::RootDestroyed() {
  // The object is already being destroyed, so the reference is dropped first and Close skips
  // hiding and destroying it. After a normal Close this pass finds nothing left to do.
  root_.Reset();
  Close();
}

// A field declared with an empty id is found by its position, such as "campo0" for the first entry
// of Options::fields.
std::string KemuModalKit::Handle::GetText(const std::string& id) const {
  auto it = fields.find(id);
  if (it == fields.end()) return {};
  const engine::InputField* f = it->second.get();
  return f ? f->text() : std::string();
}

std::string KemuModalKit::Handle::PasswordText() const {
  const engine::InputField* f = passwordInput.get();
  return f ? f->text() : std::string();
}

void KemuModalKit::Handle::SetError(const std::string& mensaje) {
  engine::Text* label = errorLabel.get();
  if (!label) return;
  label->text = mensaje;
  label->gameObject().SetActive(!mensaje.empty());
  Relayout();
  if (!mensaje.empty()) Llamar("hapticoError", KemuUIHooks::Get().hapticoError);
}

void KemuModalKit::Handle::HideError() {
  engine::Text* label = errorLabel.get();
  // Runs on each change of an input's text, so it leaves early when no error shows and saves the
  // layout rebuild.
  if (!label || !label->gameObject().activeSelf()) return;
  label->gameObject().SetActive(false);
  Relayout();
}

// Only the chosen button's label is written, so unlocking must pass the same enBotonSecundario as
// locking: after (true, text, true), a call with (false, "", false) would leave the busy text on
// the secondary button.
void KemuModalKit::Handle::SetBusy(bool busy, const std::string& textoOcupado, bool enBotonSecundario) {
  for (const auto& f : submitOrder_)
    if (f) f->interactable = !busy;
  for (const auto* b : {&primaryButton, &secondaryButton})
    if (*b) (*b)->interactable = !busy;
  engine::Text* label = enBotonSecundario ? secondaryLabelTmp.get() : primaryLabel.get();
  if (!label) return;
  const std::string& original = enBotonSecundario ? secondaryOriginalText : primaryOriginalText;
  label->text = busy && !textoOcupado.empty() ? textoOcupado : original;
}

void KemuModalKit::Handle::Relayout() const {
  if (engine::RectTransform* card = card_.get()) engine::LayoutRebuilder::ForceRebuild(*card);
}

// --- Kit --------------------------------------------------------------------

std::shared_ptr<KemuModalKit::Handle> KemuModalKit::Current() { return _current; }

std::shared_ptr<engine::Sprite> KemuModalKit::GetRoundedSprite() { return KemuUISprites::Rounded(); }

void KemuModalKit::CloseOpenModals() {
  // An onClosed may itself show a modal; close that too, or two would be open.
  for (int i = 0; i < kMaxCierresEncadenados && _current; ++i) {
    // The copy keeps the Handle alive while Close clears _current. If each callback opens another
    // modal, the loop closes eight and the ninth loses its onClosed below, which ends the chain.
    auto previo = _current;
    if (previo->Root())
      previo->Close();
    else
      _current.reset();
  }
  if (_current) {
    engine::Log::Warning("[KemuModalKit] onClosed callbacks keep opening modals; closing the last one.");
    auto ultimo = std::move(_current);
    ultimo->onClosed = nullptr;
    ultimo->Close();
  }
}

std::shared_ptr<KemuModalKit::Handle> KemuModalKit::Show(const Options* options) {
  if (!options) return nullptr;
  if (!engine::Engine::CurrentOrNull()) {
    engine::Log::Error("[KemuModalKit] No engine is running; start the engine before showing a modal.");
    return nullptr;
  }
  CloseOpenModals();
  const Options& o = *options;
  // The build steps call weak_from_this, which works only once a shared_ptr owns the Handle. Rows
  // are added in the order the card stacks them, and WireSubmitOrder follows BuildButtons because
  // it copies primaryButton.
  auto h = std::make_shared<Handle>();
  h->onClosed = o.onClosed;
  engine::GameObject* root = BuildCanvas(*h, o);
  engine::GameObject* card = BuildCard(*root, o);
  h->card_ = card->GetComponent<engine::RectTransform>();
  if (!o.title.empty())
    CreateLabel(card->transform(), "Title", o.title, 44, engine::FontStyle::Bold, KeMuBrandColors::Azul);
  if (!o.message.empty())
    CreateLabel(card->transform(), "Message", o.message, 34, engine::FontStyle::Normal, {1, 1, 1, 0.92f});
  BuildInputs(*h, *card, o);
  engine::Text* error = CreateLabel(card->transform(), "Error", "", 28, engine::FontStyle::Bold, {1, 0.42f, 0.36f, 1});
  error->gameObject().SetActive(false);
  h->errorLabel = error;
  BuildButtons(*h, *card, o);
  WireSubmitOrder(*h);
  root->AddComponent<KemuModalRootWatch>()->onDestroyed = [weak = std::weak_ptr<Handle>(h)] {
    if (auto handle = weak.lock()) handle->RootDestroyed();
  };
  h->Relayout();
  _current = h;
  return h;
}

std::shared_ptr<KemuModalKit::Handle> KemuModalKit::ShowInfo(const std::string& title, const std::string& message,
                                                             std::function<void()> onClosed) {
  Options o;
  o.title = title;
  o.message = message;
  o.primaryLabel = UIStrings::Get("comun.entendido");
  o.onClosed = std::move(onClosed);
  return Show(o);
}

}  // namespace kemu
