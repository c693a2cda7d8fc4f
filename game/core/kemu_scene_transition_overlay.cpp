// Building the transition's overlay: the fade image and the loading card.

#include <memory>

#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/kemu_brand_colors.h"
#include "game/core/kemu_overlay_canvas.h"
#include "game/core/kemu_scene_transition.h"

namespace kemu {
namespace {

using engine::Vector2;

constexpr int kCanvasOrden = 999;
// The 864 by 164 or so that LogoTexto covers, and the 140 left on either side of the 800-wide bar,
// hold for a canvas of this size.
constexpr Vector2 kResolucionReferencia{1080, 2340};

// The RectTransform is added here because callers fetch it with GetComponent and dereference the
// result unchecked.
engine::GameObject* Hijo(engine::GameObject& padre, const char* nombre) {
  engine::GameObject* o = padre.engine().CreateObject(nombre, &padre.transform());
  o->AddComponent<engine::RectTransform>();
  return o;
}

// Needs a RectTransform on the object already. With both anchors at one point, tam is the size
// itself; along an axis where they differ, it is added to the span between them, so 0 fills that
// span.
engine::RectTransform& Colocar(engine::GameObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 tam,
                               Vector2 pos) {
  auto& rt = *o.GetComponent<engine::RectTransform>();
  rt.SetAnchors(anchorMin, anchorMax);
  rt.pivot = pivot;
  rt.sizeDelta = tam;
  rt.anchoredPosition = pos;
  return rt;
}

// Anchored and pivoted at the top centre of its parent.
engine::RectTransform& Arriba(engine::GameObject& o, Vector2 tam, Vector2 pos) {
  return Colocar(o, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, tam, pos);
}

// A plain image that lets pointer hits through.
void Pintar(engine::GameObject& o, engine::Color color) {
  auto* img = o.AddComponent<engine::Image>();
  img->color = color;
  img->raycastTarget = false;
}

// A vertical gradient from the bottom colour (row 0) to the top one (row 63).
std::shared_ptr<engine::Sprite> Degradado() {
  auto tex = std::make_shared<engine::Texture2D>(1, 64, engine::TextureFormat::RGBA32);
  // Clamp keeps filtering at the edges from mixing the top colour into the bottom row when the 64
  // rows are stretched over the card.
  tex->wrapMode = engine::TextureWrapMode::Clamp;
  tex->SetName("KemuTransitionGradient");
  const engine::Color abajo = KemuSceneTransition::FondoAbajo, arriba = KemuSceneTransition::FondoArriba;
  // Dividing by 63, the last index, makes both ends exact: row 0 gives abajo, row 21 a third of
  // the way, row 63 gives arriba.
  for (int i = 0; i < 64; ++i) tex->SetPixel(0, i, abajo + (arriba - abajo) * (static_cast<float>(i) / 63.0f));
  tex->Apply();
  return engine::Sprite::Create(tex, {0, 0, 1, 64}, {0.5f, 0.5f});
}

}  // namespace

void KemuSceneTransition::Llenar(engine::RectTransform& rt) { rt.StretchToParent(); }

// Creation order is drawing order on a canvas: the fade image comes first, then the card from
// ConstruirMarca over it. Keeping both groups lets the two be faded separately.
void KemuSceneTransition::ConstruirOverlay() {
  engine::GameObject& raiz = gameObject();
  KemuOverlayCanvas::Agregar(raiz, kCanvasOrden, kResolucionReferencia);
  auto* grupo = raiz.AddComponent<engine::CanvasGroup>();
  // Starts invisible and lets input through, so building the overlay changes nothing for the
  // player until these values are raised.
  grupo->alpha = 0;
  grupo->blocksRaycasts = false;
  grupo->interactable = false;
  _grupo = grupo;

  engine::GameObject* fundido = Hijo(raiz, "Fundido");
  Llenar(*fundido->GetComponent<engine::RectTransform>());
  auto* img = fundido->AddComponent<engine::Image>();
  img->color = ColorFundido;
  img->raycastTarget = true;  // swallows touches while the group blocks input

  ConstruirMarca(raiz);
}

// The card's group is nested in the root's and their alphas multiply, so it shows only while both
// are above 0. The order matters inside too: Fondo is made first to lie behind the texts and the
// bar.
void KemuSceneTransition::ConstruirMarca(engine::GameObject& padre) {
  engine::GameObject* marca = Hijo(padre, "Marca");
  Llenar(*marca->GetComponent<engine::RectTransform>());
  auto* grupo = marca->AddComponent<engine::CanvasGroup>();
  grupo->alpha = 0;
  grupo->blocksRaycasts = false;
  grupo->interactable = false;
  _marcaGrupo = grupo;

  engine::GameObject* fondo = Hijo(*marca, "Fondo");
  Llenar(*fondo->GetComponent<engine::RectTransform>());
  auto* fondoImg = fondo->AddComponent<engine::Image>();
  fondoImg->sprite = Degradado();
  fondoImg->raycastTarget = false;

  // The engine's resources hold no images yet, so the "KemuLogoCarga" sprite
  // is never found and the wordmark stands in for it.
  NuevoTexto(*marca, "LogoTexto", "KeMu", 150, engine::FontStyle::Bold, KeMuBrandColors::Azul, {0.1f, 0.88f},
             {0.9f, 0.95f}, engine::TextAnchor::MiddleCenter);

  // Built empty, with _subtitulo kept so the words can be set later. NuevoTexto leaves a
  // point-anchored box without size, so Arriba must follow: this one spans 515 to 601 below the
  // top edge, and Lema starts at 620.
  engine::Text* sub = NuevoTexto(*marca, "Subtitulo", "", 52, engine::FontStyle::Normal, {0.96f, 0.99f, 0.97f, 0.9f},
                                 {0.5f, 1}, {0.5f, 1}, engine::TextAnchor::MiddleCenter);
  Arriba(sub->gameObject(), {940, 86}, {0, -515});
  _subtitulo = sub;
  engine::Text* lema = NuevoTexto(*marca, "Lema", "", 40, engine::FontStyle::Italic, KeMuBrandColors::Amarillo,
                                  {0.5f, 1}, {0.5f, 1}, engine::TextAnchor::MiddleCenter);
  Arriba(lema->gameObject(), {940, 70}, {0, -620});
  _lema = lema;

  engine::GameObject* pista = Hijo(*marca, "Pista");
  Colocar(*pista, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {800, 28}, {0, 370});
  Pintar(*pista, {1, 1, 1, 0.16f});
  engine::GameObject* segmento = Hijo(*pista, "Segmento");
  // Anchored to the left edge of the track and as tall as it. With the pivot at x 0, an anchored x
  // of 0 is flush left and 520 (800 - 280) is flush right.
  auto& segRt = Colocar(*segmento, {0, 0}, {0, 1}, {0, 0.5f}, {280, 0}, {0, 0});
  Pintar(*segmento, KeMuBrandColors::Azul);
  _barraMovil = &segRt;
}

engine::Text* KemuSceneTransition::NuevoTexto(engine::GameObject& padre, const std::string& nombre,
                                              const std::string& contenido, int tam, engine::FontStyle estilo,
                                              engine::Color color, Vector2 anchorMin, Vector2 anchorMax,
                                              engine::TextAnchor alineacion) {
  engine::GameObject* o = padre.engine().CreateObject(nombre, &padre.transform());
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  // A zero sizeDelta fills the anchored area: for LogoTexto that is 0.8 of the width and 0.07 of
  // the height.
  rt->sizeDelta = {};
  rt->anchoredPosition = {};
  auto* text = o->AddComponent<engine::Text>();
  text->text = contenido;
  text->font = "builtin";
  text->fontSize = tam;
  text->fontStyle = estilo;
  text->color = color;
  text->alignment = alineacion;
  // Text longer than its box runs past it instead of being wrapped or cut.
  text->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  text->verticalOverflow = engine::VerticalWrapMode::Overflow;
  text->raycastTarget = false;
  return text;
}

}  // namespace kemu
