#include "game/accessibility/kemu_accessibility_runtime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "engine/ui/canvas/sliding_control.h"
#include "game/core/kemu_accessibility.h"
#include "game/core/kemu_brand_colors.h"

namespace kemu {
namespace {

// The orange that older screens were authored with, beside the brand's own.
constexpr engine::Color kNaranjaAntiguo = engine::Color::FromBytes(219, 86, 15);
constexpr float kToleranciaColor = 0.045f;
constexpr float kLumaClara = 0.8f;
constexpr float kEscalaMinima = 0.00001f;
constexpr float kCambioMinimoCuadrado = 0.0001f;

// One tap listener per button, whichever runtime added it: a later runtime
// replaces the listener of one that is gone instead of adding a second.
constexpr char kClaveToque = 0;

bool CercaDe(engine::Color c, engine::Color marca) {
  return std::abs(c.r - marca.r) <= kToleranciaColor && std::abs(c.g - marca.g) <= kToleranciaColor &&
         std::abs(c.b - marca.b) <= kToleranciaColor;
}

// The darker shade for a brand-coloured image, or none when it is not one.
std::optional<engine::Color> TonoOscuroPara(engine::Color c) {
  if (CercaDe(c, KeMuBrandColors::Naranja) || CercaDe(c, kNaranjaAntiguo))
    return KemuAccessibilityRuntime::NaranjaBoton;
  if (CercaDe(c, KeMuBrandColors::Azul)) return KemuAccessibilityRuntime::AzulBoton;
  return std::nullopt;
}

// The button's label: its first rich-text label, else its first plain text,
// hidden ones included (a label shown later still sits on the same colour).
const engine::Graphic* EtiquetaDe(const engine::GameObject& boton) {
  if (const auto* rica = boton.GetComponentInChildren<engine::RichTextLabel>(true)) return rica;
  return boton.GetComponentInChildren<engine::Text>(true);
}

bool EsClaro(engine::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > kLumaClara; }

// Screen pixels per canvas unit of the control on each axis; none when the
// control has no screen-space canvas or is scaled to nothing.
std::optional<engine::Vector2> EscalaEnPixeles(const engine::Selectable& control, const engine::Graphic& grafico) {
  const engine::Canvas* propio = grafico.canvas();
  const engine::Canvas* raiz = propio != nullptr ? propio->rootCanvas() : nullptr;
  if (raiz == nullptr || raiz->renderMode == engine::Canvas::RenderMode::WorldSpace) return std::nullopt;
  const float k = std::abs(raiz->transform().lossyScale().x);
  if (k < kEscalaMinima) return std::nullopt;
  const engine::Vector3 escala = control.transform().lossyScale();
  const float factor = raiz->scaleFactor();
  const engine::Vector2 s{factor * std::abs(escala.x / k), factor * std::abs(escala.y / k)};
  if (s.x < kEscalaMinima || s.y < kEscalaMinima) return std::nullopt;
  return s;
}

// How far, in canvas units, each side must reach out so that `tamano` canvas
// units (less the authors' insets) cover `minimo` pixels, by at most `tope` in all.
float AlcancePorLado(float minimo, float tope, float escala, float tamano, float insetA, float insetB) {
  const float falta = std::clamp(minimo - escala * (tamano - insetA - insetB), 0.0f, tope);
  return falta > 0 ? -falta / (2 * escala) : 0.0f;
}

float DistanciaCuadrada(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  float suma = 0;
  for (std::size_t i = 0; i < a.size(); ++i) suma += (a[i] - b[i]) * (a[i] - b[i]);
  return suma;
}

}  // namespace

void KemuAccessibilityRuntime::ProcesarControles() {
  engine::Selectable::ForEachActive(gameObject().engine(), [this](engine::Selectable* control) {
    if (dynamic_cast<engine::SlidingControl*>(control) != nullptr) return;
    if (auto* boton = dynamic_cast<engine::Button*>(control)) {
      const engine::ObjectId id = boton->gameObject().id();
      if (_conToque.insert(id).second) {
        boton->onClick.Resubscribe(&kClaveToque, [self = engine::Ref<KemuAccessibilityRuntime>(this)] {
          if (KemuAccessibilityRuntime* runtime = self.get()) runtime->AlTocarBoton();
        });
      }
      if (_recoloreados.insert(id).second) AplicarContraste(*boton);
    }
    AsegurarAreaTactil(*control);
  });
}

void KemuAccessibilityRuntime::AplicarContraste(engine::Button& button) {
  auto* imagen = dynamic_cast<engine::Image*>(button.targetGraphic.get());
  if (imagen == nullptr) return;
  const std::optional<engine::Color> oscuro = TonoOscuroPara(imagen->color);
  if (!oscuro) return;
  const engine::Graphic* etiqueta = EtiquetaDe(button.gameObject());
  if (etiqueta == nullptr || !EsClaro(etiqueta->color)) return;
  imagen->color = oscuro->withAlpha(imagen->color.a);
}

void KemuAccessibilityRuntime::AsegurarAreaTactil(engine::Selectable& control) {
  engine::Graphic* grafico = control.targetGraphic.get();
  const auto* rect = control.gameObject().GetComponent<engine::RectTransform>();
  if (grafico == nullptr || rect == nullptr) return;
  const std::optional<engine::Vector2> escala = EscalaEnPixeles(control, *grafico);
  if (!escala) return;

  const engine::ObjectId id = grafico->gameObject().id();
  const auto registrado = _extraAplicado.find(id);
  const Padding prev = registrado != _extraAplicado.end() ? registrado->second : Padding{};
  const engine::RaycastPadding& actual = grafico->raycastPadding;
  const Padding base{actual.left - prev[0], actual.bottom - prev[1], actual.right - prev[2], actual.top - prev[3]};

  const engine::Rect r = rect->CanvasRect();
  if (r.width < 1 || r.height < 1) return;
  const float minimo = KemuAccessibility::AreaTactilMinimaPx();
  // A negative widest reach would turn the clamp around; it means none.
  const float tope = std::max(0.0f, maxExtraDp * KemuAccessibility::PixelsPorDp());
  const float x = AlcancePorLado(minimo, tope, escala->x, r.width, base[0], base[2]);
  const float y = AlcancePorLado(minimo, tope, escala->y, r.height, base[1], base[3]);
  const Padding extra{x, y, x, y};
  if (DistanciaCuadrada(extra, prev) < kCambioMinimoCuadrado) return;

  grafico->raycastPadding = {base[0] + x, base[1] + y, base[2] + x, base[3] + y};
  if (registrado != _extraAplicado.end())
    registrado->second = extra;
  else
    _extraAplicado.emplace(id, extra);
}

}  // namespace kemu
