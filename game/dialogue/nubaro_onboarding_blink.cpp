// The tour's blink on one element of the menu document: a cosine between the
// element's own look and the variant's full highlight, scale and colours
// together, drawn on inline styles in real time.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/time.h"
#include "engine/ui/document/document_panel.h"
#include "engine/ui/document/visual_element.h"
#include "game/dialogue/nubaro_onboarding_controller.h"
#include "game/menu/kemu_main_menu_controller.h"

namespace kemu {
namespace {

using Paso = NubaroOnboardingController::Paso;
constexpr const char* kTag = "[NubaroOnboarding] ";
// The menu's own reward highlight, which would fight the tour's.
constexpr const char* kClasesDeRecompensa[] = {"rec-blink", "rec-blink-fab", "rec-blink-btn", "rec-blink-cell",
                                               "rec-on"};

constexpr engine::Color kAmbar = engine::Color::FromBytes(242, 187, 22);
constexpr engine::Color kCrema = engine::Color::FromBytes(255, 244, 205);
constexpr engine::Color kTinta = engine::Color::FromBytes(58, 48, 40);

// What each variant animates, and to which colour at full blink.
struct Variante {
  const char* clase;  // chosen when the element carries it; null: the rest
  const char* nombre;
  float escalaMax;
  // An empty colour means the variant does not animate that property.
  std::optional<engine::Color> fondo, borde, texto;
};
// The order matters: VarianteDe takes the first match, and the entry with a null class matches any
// element, so it has to stay last.
const Variante kVariantes[] = {
    {"menu-fab", NubaroOnboardingController::VarianteFab, 1.16f, kCrema, kAmbar, std::nullopt},
    {"back-chip", NubaroOnboardingController::VarianteChip, 1.18f, kAmbar.withAlpha(0.95f), std::nullopt, std::nullopt},
    {nullptr, NubaroOnboardingController::VarianteBoton, 1.06f, kAmbar, std::nullopt, kTinta},
};

const Variante& VarianteDe(const engine::VisualElement& e) {
  for (const Variante& v : kVariantes)
    if (!v.clase || e.ClassListContains(v.clase)) return v;
  return kVariantes[std::size(kVariantes) - 1];
}

// k = 0 gives base and k = 1 gives on; a channel going from 0.2 to 1.0 is 0.6 at k = 0.5.
engine::Color Mezcla(const engine::Color& base, const engine::Color& on, float k) { return base + (on - base) * k; }

}  // namespace

engine::VisualElement* NubaroOnboardingController::ObjetivoParpadeo() const {
  // The raw pointer may be used only while the lifetime token is alive, so code that touches the
  // element gets it from here.
  return _vidaObjetivo.expired() ? nullptr : _objetivoParpadeo;
}

bool NubaroOnboardingController::ObjetivoSuelto() const {
  const engine::VisualElement* e = ObjetivoParpadeo();
  // True when a blink was set and its element has since been destroyed or detached; false when
  // none is set. The stored pointer itself is only compared with null, which is valid even after
  // the element is gone.
  return _objetivoParpadeo != nullptr && (!e || !e->attachedToPanel());
}

void NubaroOnboardingController::ParpadearPara(Paso paso) {
  // A step without an element listed here takes off the blink of the step before.
  switch (paso) {
    case Paso::PulsarBotonMenu: return Parpadear("menu-fab");
    case Paso::PulsarRutas: return Parpadear("btn-ruta");
    case Paso::PulsarEmpezarRuta: return Parpadear("btn-ruta-accion");
    case Paso::VolverAlMenu: return Parpadear("btn-back");
    default: return QuitarParpadeo();
  }
}

void NubaroOnboardingController::Parpadear(const char* nombreElemento) {
  // Comes before the lookup, so a name that is not found leaves no element blinking.
  QuitarParpadeo();
  const KemuMainMenuController* menu = KemuMainMenuController::Instance();
  engine::VisualElement* raiz = menu ? menu->Raiz() : nullptr;
  engine::VisualElement* e = raiz ? raiz->Q(nombreElemento) : nullptr;
  if (!e) {
    engine::Log::Warning(std::string(kTag) + "No se encontro '" + nombreElemento + "' en el menu principal.");
    return;
  }
  // The base colours are the sheets' own: lay out again when a blink was
  // just taken off, or it would read its last frame.
  if (engine::DocumentPanel* panel = e->panel()) panel->Layout();
  const engine::ResolvedStyle& actual = e->resolvedStyle();
  // Base and highlight start out equal; only the colours the variant animates get a different
  // highlight below.
  _fondoBase = _fondoOn = actual.backgroundColor;
  // The top border stands for all four sides, which Animar paints in one colour.
  _bordeBase = _bordeOn = actual.borderTopColor;
  _textoBase = _textoOn = actual.color;
  const Variante& v = VarianteDe(*e);
  _varianteParpadeo = v.nombre;
  _escalaMaxParpadeo = v.escalaMax;
  _animaFondo = v.fondo.has_value();
  _animaBorde = v.borde.has_value();
  _animaTexto = v.texto.has_value();
  if (_animaFondo) _fondoOn = *v.fondo;
  if (_animaBorde) _bordeOn = *v.borde;
  if (_animaTexto) _textoOn = *v.texto;
  for (const char* cls : kClasesDeRecompensa) e->RemoveFromClassList(cls);
  e->AddToClassList(ClaseMarca);
  // Animar writes a new value at each update; a transition from the style sheets would ease
  // towards each one and lag behind the cosine.
  e->style().transitionDuration = std::vector<float>{0.0f};
  _objetivoParpadeo = e;
  // Kept beside the raw pointer to tell when the element has been destroyed.
  _vidaObjetivo = e->lifetime();
  _inicioParpadeo = engine::Time::unscaledTime();
  // Draws the first frame at once, at full highlight, because the cosine starts at 1.
  Animar();
}

void NubaroOnboardingController::Update() { Animar(); }

void NubaroOnboardingController::Animar() {
  engine::VisualElement* e = ObjetivoParpadeo();
  // A detached element keeps its place as target. If it is attached again the blink resumes in
  // phase, since time is counted from _inicioParpadeo.
  if (!e || !e->attachedToPanel()) return;
  const double t = engine::Time::unscaledTime() - _inicioParpadeo;
  // Keeps the divisor from falling below PeriodoMinimo, however small or negative the setting is.
  const double periodo = std::max(periodoParpadeo, PeriodoMinimo);
  // periodo is half a cycle, from full highlight to the element's own look. With 0.5 seconds, a is
  // 1 at t = 0, 0.5 at 0.25, 0 at 0.5 and 1 again at 1.0.
  const float a = static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * t / periodo));
  const float k = std::clamp(a, 0.0f, 1.0f);
  // A maximum of 1.16 gives 1.08 at k = 0.5 and exactly 1 at k = 0.
  const float escala = 1 + (_escalaMaxParpadeo - 1) * k;
  engine::InlineStyle& s = e->style();
  s.scale = engine::Vector3(escala, escala, 1);
  if (_animaFondo) s.backgroundColor = Mezcla(_fondoBase, _fondoOn, k);
  if (_animaBorde) s.SetBorderColors(Mezcla(_bordeBase, _bordeOn, k));
  if (_animaTexto) s.color = Mezcla(_textoBase, _textoOn, k);
}

void NubaroOnboardingController::QuitarParpadeo() {
  if (engine::VisualElement* e = ObjetivoParpadeo()) {
    engine::InlineStyle& s = e->style();
    // Clearing the inline values hands the element back to its style sheets; writing the base
    // colours instead would pin them there. The four border sides are cleared one by one because
    // SetBorderColors set them all.
    s.scale.reset();
    s.backgroundColor.reset();
    s.borderTopColor.reset();
    s.borderRightColor.reset();
    s.borderBottomColor.reset();
    s.borderLeftColor.reset();
    s.color.reset();
    s.transitionDuration.reset();
    s.opacity.reset();
    e->RemoveFromClassList(ClaseMarca);
  }
  // Done even when the element is already gone, so that ObjetivoSuelto stops reporting a lost
  // target.
  _objetivoParpadeo = nullptr;
  _vidaObjetivo.reset();
  _varianteParpadeo = nullptr;
}

}  // namespace kemu
