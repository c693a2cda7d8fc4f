// Building the selector's objects: tap catcher, safe zone, chip and panel.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/device/device_info.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/ui/kemu_language_icons.h"
#include "game/ui/kemu_language_selector.h"
#include "game/ui/kemu_modal_kit.h"
#include "game/ui/safe_area_anchors.h"

namespace kemu {
namespace {

using engine::Vector2;
using Selector = KemuLanguageSelector;

constexpr float kBordeMarco = 4;  // how much of the orange frame shows around the cream fill
constexpr float kTituloLado = 32;
constexpr float kTituloArriba = Selector::PanelPad;
// Distances down from the panel's top edge: padding 24, title 50 and gap 8 make 82.
constexpr float kPrimeraFila = kTituloArriba + Selector::TituloAlto + Selector::FilaSeparacion;  // 82
constexpr float kPasoFila = Selector::FilaAlto + Selector::FilaSeparacion;                       // 116
// The last row has no gap after it, so the steps are one fewer than the rows: 82 + 2 * 116 + 108 +
// 24 = 446. Another language in the arrays makes the panel taller by 116.
constexpr float kPanelAlto =
    kPrimeraFila + kPasoFila * (Selector::NumIdiomas - 1) + Selector::FilaAlto + Selector::PanelPad;  // 446
// The chip ends at 32 + 96 = 128, leaving a gap of 14. This number is not derived from Margen or
// ChipAlto and has to change with them.
constexpr float kPanelArriba = 142;  // from the safe zone's top: just under the chip, with a small gap

engine::RectTransform* Hijo(engine::Transform& padre, const std::string& nombre) {
  engine::GameObject* o = padre.gameObject().engine().CreateObject(nombre, &padre);
  // The layer is copied from the parent, so the built objects share the layer of the object the
  // selector sits on.
  o->SetLayer(padre.gameObject().layer());
  return o->AddComponent<engine::RectTransform>();
}

void Estirar(engine::RectTransform& rt, float inset) {
  rt.StretchToParent();
  // The upper offset is negative because it is measured from the parent's top-right corner: an
  // inset of 4 turns the 214 x 96 chip into a 206 x 88 fill.
  rt.SetOffsetMin({inset, inset});
  rt.SetOffsetMax({-inset, -inset});
}

// Anchored and pivoted at `punto` of the parent, at `posicion`, of `tamano`.
void Fijar(engine::RectTransform& rt, Vector2 punto, Vector2 posicion, Vector2 tamano) {
  // With both anchors on one point, sizeDelta is the full size, independent of the parent's. The
  // pivot on the same point makes the position a plain gap: {1, 1} with {-32, -32} leaves 32 units
  // at the right and top.
  rt.SetAnchors(punto, punto);
  rt.pivot = punto;
  rt.anchoredPosition = posicion;
  rt.sizeDelta = tamano;
}

engine::Image* Imagen(engine::RectTransform& rt, std::shared_ptr<engine::Sprite> sprite, engine::Color color,
                      bool objetivo) {
  auto* img = rt.gameObject().AddComponent<engine::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  // Decorations pass false so that a tap on them goes to the button underneath.
  img->raycastTarget = objetivo;
  return img;
}

engine::Image* Redondeada(engine::RectTransform& rt, engine::Color color, bool objetivo) {
  engine::Image* img = Imagen(rt, KemuModalKit::GetRoundedSprite(), color, objetivo);
  // Slicing stretches the middle of the sprite and leaves its corners undistorted, so one sprite
  // serves the chip, panel and rows.
  img->type = engine::Image::Type::Sliced;
  return img;
}

engine::Text* Texto(engine::RectTransform& rt, const std::string& texto, int tamano, engine::Color color,
                    engine::TextAnchor alineacion) {
  auto* t = rt.gameObject().AddComponent<engine::Text>();
  t->text = texto;
  t->fontSize = tamano;
  t->fontStyle = engine::FontStyle::Bold;
  t->color = color;
  t->alignment = alineacion;
  t->ellipsis = true;
  t->raycastTarget = false;
  return t;
}

// A button on the image of `rt`, without any visual transition: only the
// chip shows its state.
engine::Button* Boton(engine::RectTransform& rt, std::function<void()> alPulsar) {
  auto* boton = rt.gameObject().AddComponent<engine::Button>();
  // The image has to be on the object before this call, because it is looked up once, here.
  boton->targetGraphic = rt.gameObject().GetComponent<engine::Image>();
  boton->transition = engine::Selectable::Transition::None;
  boton->onClick.Subscribe(std::move(alPulsar));
  return boton;
}

// The chip's tint: white at rest, greyed while pressed.
engine::ColorBlock TinteDelChip() {
  const engine::Color blanco = engine::Color::white();
  engine::ColorBlock tinte;
  // The tint acts on the button's target graphic, which for the chip is the orange frame; the
  // cream fill is a separate image and keeps its colour.
  tinte.normalColor = tinte.highlightedColor = tinte.selectedColor = blanco;
  tinte.pressedColor = {0.82f, 0.82f, 0.82f, 1};
  tinte.colorMultiplier = 1;
  tinte.fadeDuration = 0.06f;
  return tinte;
}

}  // namespace

void KemuLanguageSelector::Construir() {
  if (_construido) return;
  auto* propio = gameObject().GetComponent<engine::RectTransform>();
  // Awake guarantees the RectTransform used here. Stretching it lets the tap catcher below cover
  // the parent's whole area.
  propio->StretchToParent();
  engine::Ref<KemuLanguageSelector> self(this);

  // The catcher is created first so that the safe zone, a later sibling, lies above it: taps on
  // the chip and panel reach them, and the others land here.
  engine::RectTransform* bloqueo = Hijo(transform(), "BloqueoIdioma");
  Estirar(*bloqueo, 0);
  // Fully transparent and without a sprite, yet a raycast target, so it takes taps unseen.
  Imagen(*bloqueo, nullptr, {1, 1, 1, 0}, true);
  Boton(*bloqueo, [self] {
    if (KemuLanguageSelector* s = self.get()) s->CerrarPorFuera();
  });
  // Stays off until Abrir; left on, it would take the taps meant for the screen behind a closed
  // selector.
  bloqueo->gameObject().SetActive(false);
  _bloqueo = &bloqueo->gameObject();

  engine::RectTransform* zona = Hijo(transform(), "ZonaSegura");
  Estirar(*zona, 0);
  _zona = zona;
  AjustarZonaSegura();

  ConstruirChip();
  ConstruirPanel();
  // Must be set before Refrescar, which does nothing on an unbuilt selector.
  _construido = true;
  Refrescar();
}

void KemuLanguageSelector::AjustarZonaSegura() {
  const engine::DeviceInfo& device = engine::Device::Get();
  // Stored even when there is no zone, so Update does not call this again each frame for the same
  // area.
  _ultimaAreaSegura = device.safeArea();
  if (engine::RectTransform* zona = _zona.get())
    AnchorToSafeArea(*zona, _ultimaAreaSegura, device.screenWidth(), device.screenHeight());
}

void KemuLanguageSelector::ConstruirChip() {
  engine::RectTransform* chip = Hijo(_zona->transform(), "ChipIdioma");
  Fijar(*chip, {1, 1}, {-Margen, -Margen}, {ChipAncho, ChipAlto});
  // The frame is the chip's tap target; the fill, globe and code above it let taps through.
  Redondeada(*chip, NaranjaBorde, true);
  engine::Ref<KemuLanguageSelector> self(this);
  engine::Button* botonChip = Boton(*chip, [self] {
    if (KemuLanguageSelector* s = self.get()) s->Alternar();
  });
  // Replaces the None that Boton sets, without which the colours below would have no effect.
  botonChip->transition = engine::Selectable::Transition::ColorTint;
  botonChip->colors = TinteDelChip();

  engine::RectTransform* fondo = Hijo(chip->transform(), "Fondo");
  Estirar(*fondo, kBordeMarco);
  Redondeada(*fondo, Panel, false);

  engine::RectTransform* globo = Hijo(chip->transform(), "Globo");
  // The globe spans 24 to 80 from the left edge. The code starts at 88 and stops 20 short of the
  // right edge, which leaves it 106 units.
  Fijar(*globo, {0, 0.5f}, {24, 0}, {56, 56});
  Imagen(*globo, KemuLanguageIcons::Globo(), Naranja, false);

  engine::RectTransform* codigo = Hijo(chip->transform(), "Codigo");
  codigo->StretchToParent();
  codigo->SetOffsetMin({88, 0});
  codigo->SetOffsetMax({-20, 0});
  _chipCodigo = Texto(*codigo, Codigos[0], 44, Cafe, engine::TextAnchor::MiddleCenter);
}

void KemuLanguageSelector::ConstruirPanel() {
  engine::RectTransform* panel = Hijo(_zona->transform(), "PanelIdioma");
  Fijar(*panel, {1, 1}, {-Margen, -kPanelArriba}, {PanelAncho, kPanelAlto});
  // One group alpha fades the frame, fill, title and rows together.
  _panelGrupo = panel->gameObject().AddComponent<engine::CanvasGroup>();
  Redondeada(*panel, NaranjaBorde, true);
  _panel = panel;

  engine::RectTransform* fondo = Hijo(panel->transform(), "Fondo");
  Estirar(*fondo, kBordeMarco);
  Redondeada(*fondo, Panel, true);  // takes the taps, so none on the panel reaches the catcher

  engine::RectTransform* titulo = Hijo(panel->transform(), "Titulo");
  // Anchored along the top edge, so the title's width follows the panel: 520 - 2 * 32 = 456.
  // Vertically it runs from -24 to -74.
  titulo->SetAnchors({0, 1}, {1, 1});
  titulo->pivot = {0.5f, 1};
  titulo->SetOffsetMin({kTituloLado, -(kTituloArriba + TituloAlto)});
  titulo->SetOffsetMax({-kTituloLado, -kTituloArriba});
  _titulo = Texto(*titulo, "", 32, Turquesa, engine::TextAnchor::MiddleLeft);

  for (int i = 0; i < NumIdiomas; ++i) ConstruirFila(panel->transform(), i);
  // Abrir activates the finished panel.
  panel->gameObject().SetActive(false);
}

void KemuLanguageSelector::ConstruirFila(engine::Transform& panel, int i) {
  const auto n = static_cast<std::size_t>(i);
  // The same index picks the row, language, code and name, so the three arrays must keep one
  // order; at() throws on an index outside them.
  Fila& fila = _filas.at(n);
  fila.idioma = Idiomas.at(n);
  const std::string codigoTexto = Codigos.at(n);

  engine::RectTransform* rt = Hijo(panel, "Fila_" + codigoTexto);
  rt->SetAnchors({0, 1}, {1, 1});
  rt->pivot = {0.5f, 1};
  // Offsets go down from the panel's top, hence the minus: row 1 starts at -(82 + 116) = -198 and
  // ends at -306.
  const float arriba = -(kPrimeraFila + kPasoFila * static_cast<float>(i));
  rt->SetOffsetMin({PanelPad, arriba - FilaAlto});
  rt->SetOffsetMax({-PanelPad, arriba});
  fila.fondo = Redondeada(*rt, FilaReposo, true);
  engine::Ref<KemuLanguageSelector> self(this);
  // The language is copied into the callback, so the tap does not depend on the row's entry in
  // _filas.
  Boton(*rt, [self, idioma = fila.idioma] {
    if (KemuLanguageSelector* s = self.get()) s->Elegir(idioma);
  });

  engine::RectTransform* insignia = Hijo(rt->transform(), "Insignia");
  // The badge covers 20 to 92 from the row's left edge, so the name, which starts at 112, clears
  // it by 20.
  Fijar(*insignia, {0, 0.5f}, {20, 0}, {72, 72});
  fila.insignia = Imagen(*insignia, KemuLanguageIcons::Circulo(), Turquesa, false);
  engine::RectTransform* codigo = Hijo(insignia->transform(), "Codigo");
  codigo->StretchToParent();
  fila.codigo = Texto(*codigo, codigoTexto, 30, engine::Color::white(), engine::TextAnchor::MiddleCenter);

  engine::RectTransform* nombre = Hijo(rt->transform(), "Nombre");
  nombre->StretchToParent();
  nombre->SetOffsetMin({112, 0});
  // Keeps the name off the tick, which takes the last 28 + 44 = 72 units; the other 18 are a gap.
  nombre->SetOffsetMax({-90, 0});
  fila.nombre = Texto(*nombre, Nombres.at(n), 40, Cafe, engine::TextAnchor::MiddleLeft);

  engine::RectTransform* palomita = Hijo(rt->transform(), "Palomita");
  Fijar(*palomita, {1, 0.5f}, {-28, 0}, {44, 44});
  // White shows against the orange of the chosen row, the one row where Refrescar leaves the tick
  // active.
  fila.palomita = Imagen(*palomita, KemuLanguageIcons::Palomita(), engine::Color::white(), false);
}

}  // namespace kemu
