// Building the intro's interface: everything in reference pixels of a 1080 by
// 1920 portrait screen.

#include "engine/scene/engine.h"
#include "engine/ui/canvas/aspect_ratio_fitter.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/raw_image.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/video/video_clip.h"
#include "game/core/kemu_overlay_canvas.h"
#include "game/core/ui_strings.h"
#include "game/scenes/intro_video_controller.h"
#include "game/ui/safe_area_fitter.h"

namespace kemu {
namespace {

using engine::Vector2;

constexpr Vector2 kResolucionReferencia{1080, 1920};
constexpr float kRatioRetrato = 0.5625f;  // 9:16, the screen's own shape
constexpr Vector2 kTamBoton{460, 100};
constexpr float kMargenBoton = 40;
constexpr int kTamTexto = 44;
constexpr const char* kFlecha = "\u203A";  // single right-pointing angle quotation mark

// Each child starts out filling its parent. An element that wants another place, like the skip
// button, overrides the anchors afterwards.
engine::GameObject* Hijo(engine::GameObject& padre, const char* nombre) {
  engine::GameObject* o = padre.engine().CreateObject(nombre, &padre.transform());
  o->AddComponent<engine::RectTransform>()->StretchToParent();
  return o;
}

// Guards the division against a zero height and accepts a missing clip, since the interface is
// built before Reproducir tests for one. A 1920 by 1080 clip gives about 1.778, and with no clip
// the result is 0.5625.
float RatioDe(const engine::VideoClip* clip) {
  if (clip == nullptr || clip->height() == 0) return kRatioRetrato;
  return static_cast<float>(clip->width()) / static_cast<float>(clip->height());
}

}  // namespace

// The skip button needs a system to turn taps into clicks; a scene that
// brings its own keeps it.
void IntroVideoController::AsegurarEventSystem() {
  engine::Engine& e = gameObject().engine();
  if (e.FindObjectOfType<engine::EventSystem>(true) != nullptr) return;
  e.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
}

void IntroVideoController::ConstruirUI() {
  engine::GameObject* lienzo = gameObject().engine().CreateObject("IntroCanvas", &transform());
  KemuOverlayCanvas::Agregar(*lienzo, 0, kResolucionReferencia);

  auto* fondo = Hijo(*lienzo, "Fondo")->AddComponent<engine::Image>();
  fondo->color = engine::Color::black();
  // Only the button's own image takes taps. Background, picture and label all opt out, so none of
  // them can catch a tap meant for the button.
  fondo->raycastTarget = false;

  // Hidden until the first frame plays: the black shows meanwhile.
  engine::GameObject* video = Hijo(*lienzo, "Video");
  video->SetActive(false);
  auto* pantalla = video->AddComponent<engine::RawImage>();
  pantalla->color = engine::Color::white();
  pantalla->raycastTarget = false;
  auto* ajuste = video->AddComponent<engine::AspectRatioFitter>();
  // Keeps the whole picture visible and leaves black where the shapes differ: on the reference
  // screen a 16:9 clip is 1080 wide and 607.5 high.
  ajuste->SetAspectMode(engine::AspectRatioFitter::AspectMode::FitInParent);
  ajuste->SetAspectRatio(RatioDe(clip.get()));
  _pantallaVideo = pantalla;
  _ajusteVideo = ajuste;

  // Only the button lives in the safe area. Background and video are its siblings below the
  // canvas, so they still reach the edges of the screen.
  engine::GameObject* area = Hijo(*lienzo, "AreaSegura");
  area->AddComponent<SafeAreaFitter>();

  engine::GameObject* boton = Hijo(*area, "BtnOmitir");
  auto& rt = *boton->GetComponent<engine::RectTransform>();
  // Anchors and pivot all sit in the top right corner, so the negative offset moves the button
  // inwards. In a parent of 1080 by 1920 it spans 580 to 1040 across and 1780 to 1880 up from the
  // bottom.
  rt.SetAnchors({1, 1}, {1, 1});
  rt.pivot = {1, 1};
  rt.sizeDelta = kTamBoton;
  rt.anchoredPosition = {-kMargenBoton, -kMargenBoton};
  auto* fondoBoton = boton->AddComponent<engine::Image>();
  fondoBoton->color = {0, 0, 0, 0.5f};
  fondoBoton->raycastTarget = true;
  auto* accion = boton->AddComponent<engine::Button>();
  accion->targetGraphic = fondoBoton;
  // The canvas is a child of this object, and Omitir checks the permission again, so the click
  // needs no test of its own.
  accion->onClick.Subscribe([this] { Omitir(); });
  // Stays hidden until Reproducir shows it, which happens only if skipping is allowed.
  boton->SetActive(false);
  _botonOmitir = boton;

  auto* texto = Hijo(*boton, "Texto")->AddComponent<engine::Text>();
  texto->text = UIStrings::Get("intro.omitir") + "  " + kFlecha;
  texto->alignment = engine::TextAnchor::MiddleCenter;
  texto->fontSize = kTamTexto;
  texto->color = engine::Color::white();
  texto->raycastTarget = false;
  _txtOmitir = texto;
}

}  // namespace kemu
