// Building the modal's objects: canvas, dim layer, card, inputs and buttons.

#include <string>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/vertical_layout_group.h"
#include "game/core/kemu_brand_colors.h"
#include "game/core/kemu_overlay_canvas.h"
#include "game/core/ui_strings.h"
#include "game/ui/kemu_modal_kit.h"
#include "game/ui/kemu_ui_sprites.h"

namespace kemu {
namespace {

using engine::Vector2;

// On a canvas exactly 1080 units wide, the centred card of 900 leaves 90 units free on each side.
constexpr Vector2 kResolucionReferencia{1080, 2340};
constexpr engine::Color kDim{0, 0, 0, 0.62f};
constexpr engine::Color kCardColor{0.1f, 0.1f, 0.13f, 0.98f};
constexpr engine::Color kFieldColor{1, 1, 1, 0.1f};
constexpr float kFieldHeight = 96;
constexpr float kButtonHeight = 104;
constexpr int kPinDigits = 4;

// The RectTransform is added here because callers fetch it with GetComponent and dereference the
// result without a check.
engine::GameObject* Hijo(engine::Transform& padre, const std::string& nombre) {
  engine::GameObject* o = padre.gameObject().engine().CreateObject(nombre, &padre);
  o->AddComponent<engine::RectTransform>();
  return o;
}

// The sprite is white, so the colour tints it directly, and sliced drawing keeps the corners round
// at any width or height. As a raycast target the image also gives a button or input its tap area.
engine::Image* RoundedImage(engine::GameObject& o, engine::Color color) {
  auto* img = o.AddComponent<engine::Image>();
  img->sprite = KemuModalKit::GetRoundedSprite();
  img->type = engine::Image::Type::Sliced;
  img->color = color;
  img->raycastTarget = true;
  return img;
}

// With the minimum equal to the preferred height, the vertical stack has no room to squeeze the
// row.
void FixedHeight(engine::GameObject& o, float h) {
  auto* le = o.AddComponent<engine::LayoutElement>();
  le->preferredHeight = h;
  le->minHeight = h;
}

engine::InputField::ContentType ContentFor(KemuModalKit::FieldKind kind) {
  switch (kind) {
    case KemuModalKit::FieldKind::Email:
      return engine::InputField::ContentType::EmailAddress;
    case KemuModalKit::FieldKind::Pin:
      return engine::InputField::ContentType::Pin;
    case KemuModalKit::FieldKind::Password:
      return engine::InputField::ContentType::Password;
    case KemuModalKit::FieldKind::Text:
      break;
  }
  // Text ends up here, and so would a new FieldKind that is given no case above.
  return engine::InputField::ContentType::Standard;
}

}  // namespace

void KemuModalKit::StretchFull(engine::RectTransform& rt) { rt.StretchToParent(); }

// The Handle must already be owned by a shared_ptr, or weak_from_this is empty and background taps
// do nothing. The dim layer is created before the card, so it comes first among the root's
// children and lies behind it.
engine::GameObject* KemuModalKit::BuildCanvas(Handle& h, const Options& o) {
  engine::GameObject* root = engine::Engine::Current().CreateObject("KemuModalCanvas");
  KemuOverlayCanvas::Agregar(*root, SortOrder, kResolucionReferencia);
  h.root_ = root;

  engine::GameObject* dim = Hijo(root->transform(), "Dim");
  StretchFull(*dim->GetComponent<engine::RectTransform>());
  auto* dimImg = dim->AddComponent<engine::Image>();
  dimImg->color = kDim;
  dimImg->raycastTarget = true;  // swallows taps even when they do not close
  auto* dimButton = dim->AddComponent<engine::Button>();
  if (o.closeOnBackgroundTap) {
    // The lock holds a strong reference for the whole call, which Close relies on when it clears
    // _current. Between taps the button keeps nothing alive.
    dimButton->onClick.Subscribe([weak = h.weak_from_this()] {
      if (auto handle = weak.lock()) handle->Close();
    });
  }
  return root;
}

engine::GameObject* KemuModalKit::BuildCard(engine::GameObject& root, const Options& o) {
  engine::GameObject* card = Hijo(root.transform(), "Card");
  auto* rt = card->GetComponent<engine::RectTransform>();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->pivot = {0.5f, 0.5f};
  // The height of 0 is only a start value: the ContentSizeFitter below sets it from the rows. With
  // anchors and pivot at the centre, the card grows equally upwards and downwards.
  rt->sizeDelta = {CardWidth, 0};
  rt->anchoredPosition = {};
  RoundedImage(*card, kCardColor);  // a pointer target, so taps on the card never reach the dim layer
  auto* stack = card->AddComponent<engine::VerticalLayoutGroup>();
  // The close X is 76 units high and sits 22 below the card's top edge, so it ends at 98; a top
  // padding of 104 keeps the first row 6 units clear of it. Changing CloseButtonSize or that
  // offset means changing this value too.
  stack->padding = {56, 56, o.showCloseX ? 104.0f : 52.0f, 52};
  stack->spacing = 26;
  card->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  return card;
}

void KemuModalKit::BuildInputs(Handle& h, engine::GameObject& card, const Options& o) {
  if (o.passwordField) {
    const std::string hint =
        o.passwordPlaceholder.empty() ? UIStrings::Get("comun.tu_password") : o.passwordPlaceholder;
    engine::InputField* pw = CreatePasswordField(card.transform(), hint);
    h.passwordInput = pw;
    h.submitOrder_.push_back(pw);
  }
  for (std::size_t i = 0; i < o.fields.size(); ++i) {
    const FieldSpec& spec = o.fields[i];
    const std::string id = spec.id.empty() ? "campo" + std::to_string(i) : spec.id;
    engine::InputField* f = CreateInputField(card.transform(), "Field_" + id, spec.placeholder, spec.kind);
    h.fields[id] = f;  // a later entry with the same id takes the name over
    // Inputs that share an id all stay in submitOrder_, so SetBusy locks each of them and Enter
    // visits each, although GetText reads just the last one.
    h.submitOrder_.push_back(f);
  }
  // Subscribed after both kinds of input are in the list, so typing in the password input or an
  // extra field clears a shown error.
  for (const auto& f : h.submitOrder_) {
    f->onValueChanged.Subscribe([weak = h.weak_from_this()](const std::string&) {
      if (auto handle = weak.lock()) handle->HideError();
    });
  }
}

// Creates the button, hands its text back through label, and moves the action into the click
// listener, so the callbacks live as long as the button does. The name, label and fill are used
// before that move.
engine::Button* KemuModalKit::BuildAction(Handle& h, engine::GameObject& card, Accion a, engine::Text*& label) {
  engine::Button* button =
      CreateActionButton(card.transform(), a.nombre, a.label, a.relleno, KeMuBrandColors::TextoSobreBoton, label);
  button->onClick.Subscribe([weak = h.weak_from_this(), a = std::move(a)] {
    auto handle = weak.lock();
    if (!handle) return;
    if (a.alPulsar) a.alPulsar(handle->PasswordText());
    // A caller that validates input turns closing off for this button and, from the handle it gets
    // here, calls SetError to keep the modal open or Close to end it.
    if (a.conHandle) a.conHandle(handle);
    // Harmless if a callback above has already closed this modal or shown another: the second
    // Close finds no root and no onClosed, and _current no longer points to this Handle.
    if (a.cerrar) handle->Close();
  });
  return button;
}

// An empty label builds no button and leaves its references null, which SetBusy and the submit
// handler check for. The original texts are kept so that SetBusy can put them back.
void KemuModalKit::BuildButtons(Handle& h, engine::GameObject& card, const Options& o) {
  if (!o.primaryLabel.empty()) {
    engine::Text* label = nullptr;
    h.primaryButton = BuildAction(
        h, card,
        {"PrimaryButton", o.primaryLabel, KeMuBrandColors::Naranja, o.onPrimary, o.onPrimaryHandle, o.closeOnPrimary},
        label);
    h.primaryLabel = label;
    h.primaryOriginalText = o.primaryLabel;
  }
  if (!o.secondaryLabel.empty()) {
    engine::Text* label = nullptr;
    h.secondaryButton = BuildAction(
        h, card,
        {"SecondaryButton", o.secondaryLabel, KeMuBrandColors::Azul, o.onSecondary, nullptr, o.closeOnSecondary},
        label);
    h.secondaryLabelTmp = label;
    h.secondaryOriginalText = o.secondaryLabel;
  }
  auto weak = h.weak_from_this();
  if (o.showCloseX) {
    engine::GameObject* x = KemuUISprites::CreateRoundCloseButton(
        card.transform(),
        [weak] {
          if (auto handle = weak.lock()) handle->Close();
        },
        CloseButtonSize);
    // Taken out of the vertical stack, or the X would become one more row instead of staying in
    // the corner.
    x->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    auto* rt = x->GetComponent<engine::RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->pivot = {1, 1};
    rt->anchoredPosition = {-22, -22};
  }
}

// Chains the inputs for the submit key: with a password and two extra fields, the first submit
// moves to the second input, the next to the third, and the last clicks the primary button. A
// single input clicks it at once. Without a primary button the last submit does nothing.
void KemuModalKit::WireSubmitOrder(Handle& h) {
  const auto& order = h.submitOrder_;
  for (std::size_t i = 0; i < order.size(); ++i) {
    engine::Ref<engine::InputField> self = order[i];
    engine::Ref<engine::InputField> next = i + 1 < order.size() ? order[i + 1] : engine::Ref<engine::InputField>();
    const bool last = i + 1 == order.size();
    self->onSubmit.Subscribe([self, next, last, primary = h.primaryButton](const std::string&) {
      if (!last) {
        if (self) self->DeactivateInputField();
        if (next) next->ActivateInputField();
        return;
      }
      // Click() refuses while busy, so a submit in a busy modal does nothing.
      if (primary) primary->Click();
    });
  }
}

engine::Text* KemuModalKit::CreateLabel(engine::Transform& parent, const std::string& name, const std::string& text,
                                        int size, engine::FontStyle style, engine::Color color) {
  engine::GameObject* o = Hijo(parent, name);
  auto* label = o->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = size;
  label->fontStyle = style;
  label->color = color;
  label->alignment = engine::TextAnchor::MiddleCenter;
  label->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  // Text takes no pointer events, so a tap on a label reaches the button or input image behind it.
  label->raycastTarget = false;
  return label;
}

engine::InputField* KemuModalKit::CreateInputField(engine::Transform& parent, const std::string& name,
                                                   const std::string& placeholder, FieldKind kind) {
  engine::GameObject* o = Hijo(parent, name);
  FixedHeight(*o, kFieldHeight);
  engine::Image* bg = RoundedImage(*o, kFieldColor);
  auto* field = o->AddComponent<engine::InputField>();
  field->targetGraphic = bg;
  field->contentType = ContentFor(kind);
  field->characterLimit = kind == FieldKind::Pin ? kPinDigits : 0;
  field->lineType = engine::InputField::LineType::SingleLine;
  field->restoreOriginalTextOnEscape = false;
  field->selectAllOnFocus = false;
  field->hideMobileInput = true;

  engine::GameObject* area = Hijo(o->transform(), "Text Area");
  auto* areaRt = area->GetComponent<engine::RectTransform>();
  StretchFull(*areaRt);
  // In a field 96 units high, insets of 10 at the top and bottom leave 76 for the text, with 28
  // free at either side.
  areaRt->SetOffsetMin({28, 10});
  areaRt->SetOffsetMax({-28, -10});
  engine::Text* hint =
      CreateLabel(area->transform(), "Placeholder", placeholder, 30, engine::FontStyle::Italic, {1, 1, 1, 0.45f});
  engine::Text* value = CreateLabel(area->transform(), "Text", "", 30, engine::FontStyle::Normal, {1, 1, 1, 1});
  // The hint and the typed value fill the same area with the same alignment, so the text does not
  // jump when one replaces the other.
  for (engine::Text* t : {hint, value}) {
    t->alignment = engine::TextAnchor::MiddleLeft;
    StretchFull(*t->gameObject().GetComponent<engine::RectTransform>());
  }
  field->placeholder = hint;
  field->textComponent = value;
  return field;
}

engine::InputField* KemuModalKit::CreatePasswordField(engine::Transform& parent, const std::string& placeholder) {
  return CreateInputField(parent, "PasswordField", placeholder, FieldKind::Password);
}

engine::Button* KemuModalKit::CreateActionButton(engine::Transform& parent, const std::string& name,
                                                 const std::string& label, engine::Color fill, engine::Color textColor,
                                                 engine::Text*& labelOut) {
  engine::GameObject* o = Hijo(parent, name);
  FixedHeight(*o, kButtonHeight);
  RoundedImage(*o, fill);
  auto* button = o->AddComponent<engine::Button>();
  labelOut = CreateLabel(o->transform(), "Label", label, 34, engine::FontStyle::Bold, textColor);
  // The label is centred, so stretching it over the whole button centres the text there and lets
  // it wrap at the button's width.
  StretchFull(*labelOut->gameObject().GetComponent<engine::RectTransform>());
  return button;
}

}  // namespace kemu
