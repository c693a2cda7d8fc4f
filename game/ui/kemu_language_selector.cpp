/*
 * Runs the selector's open and closed states, its fade and its language display. Awake builds the
 * objects once; enabling then subscribes to language changes and installs the back-navigation
 * probes, and disabling undoes both. Taps pass through an echo filter before they open or close
 * the panel, while a row's choice and the back key act directly. Each instance tracks its own
 * panel in _abierto, and static members hold what back navigation reads, so code that changes one
 * must keep the other in step.
 */
#include "game/ui/kemu_language_selector.h"

#include <algorithm>

#include "engine/device/device_info.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/localization_settings.h"
#include "game/core/one_per_object.h"
#include "game/core/ui_strings.h"
#include "game/routes/invariant_lower_case.h"
#include "game/ui/kemu_language_selector_hooks.h"

namespace kemu {

bool KemuLanguageSelector::panelAbierto_ = false;
std::int64_t KemuLanguageSelector::_frameCierreEsc = -1;

// Nothing has to clear the mark: it stops matching once the frame count moves on. PanelAbierto
// covers back navigation that runs before this Update, and this covers it running after.
bool KemuLanguageSelector::CerradoPorAtrasEsteFrame() { return _frameCierreEsc == engine::Time::frameCount(); }

void KemuLanguageSelector::ReiniciarEstaticos() {
  panelAbierto_ = false;
  _frameCierreEsc = -1;
}

void KemuLanguageSelector::Awake() {
  // On a false result the component stays unbuilt, and _construido keeps its enable, disable,
  // refresh and open calls from doing anything.
  if (!FirstOfKindOnObject(*this, "KemuLanguageSelector")) return;
  if (!gameObject().GetComponent<engine::RectTransform>()) gameObject().AddComponent<engine::RectTransform>();
  Construir();
}

void KemuLanguageSelector::OnEnable() {
  if (!_construido) return;
  // The callback holds a Ref rather than this, so it finds null if the selector is gone.
  engine::Ref<KemuLanguageSelector> self(this);
  _suscripcion = LocalizationSettings::OnLanguageChanged().Subscribe([self](DialogueLanguage idioma) {
    if (KemuLanguageSelector* s = self.get()) s->AlCambiarIdioma(idioma);
  });
  InstalarSondas();
  // Picks up a language change made while the selector was disabled and unsubscribed.
  Refrescar();
}

void KemuLanguageSelector::OnDisable() {
  if (!_construido) return;
  LocalizationSettings::OnLanguageChanged().Unsubscribe(_suscripcion);
  _suscripcion = 0;
  // A closing fade would otherwise stop half-way (its routine ends with the
  // object) and leave a see-through panel behind.
  CerrarInmediato();
  RetirarSondasSiNoQuedaOtro();
}

void KemuLanguageSelector::Update() {
  // Compared every frame, open or closed, so the chip also follows a safe area that changes at run
  // time.
  if (engine::Device::Get().safeArea() != _ultimaAreaSegura) AjustarZonaSegura();
  if (!_abierto) return;
  const engine::Input& input = engine::Input::For(gameObject().engine());
  if (!input.keyboardPresent || !input.GetKeyDown(engine::Key::Escape)) return;
  // Cerrar clears panelAbierto_, so this mark is what still tells back navigation that the press
  // was used.
  _frameCierreEsc = engine::Time::frameCount();
  Cerrar();
}

void KemuLanguageSelector::AlCambiarIdioma(DialogueLanguage /*idioma*/) { Refrescar(); }

void KemuLanguageSelector::Refrescar() {
  if (!_construido) return;
  const DialogueLanguage actual = LocalizationSettings::CurrentLanguage();
  // Raramuri has no row, so the chip and rows show Spanish for it, while the title is still looked
  // up in the real language.
  const DialogueLanguage efectivo = actual == DialogueLanguage::Raramuri ? DialogueLanguage::Spanish : actual;
  const auto hallado = std::find(Idiomas.begin(), Idiomas.end(), efectivo);
  // A language missing from Idiomas shows the first code, "ES", but highlights no row, because the
  // rows compare the language itself.
  const auto indice = hallado == Idiomas.end() ? 0 : hallado - Idiomas.begin();
  if (engine::Text* chip = _chipCodigo.get()) chip->text = Codigos.at(static_cast<std::size_t>(indice));
  if (engine::Text* titulo = _titulo.get()) titulo->text = ToUpperInvariant(UIStrings::Get("ui.idioma", actual));
  for (Fila& fila : _filas) {
    const bool elegida = fila.idioma == efectivo;
    const engine::Color blanco = engine::Color::white();
    if (engine::Image* fondo = fila.fondo.get()) fondo->color = elegida ? Naranja : FilaReposo;
    if (engine::Image* insignia = fila.insignia.get()) insignia->color = elegida ? blanco : Turquesa;
    if (engine::Text* codigo = fila.codigo.get()) codigo->color = elegida ? Naranja : blanco;
    if (engine::Text* nombre = fila.nombre.get()) nombre->color = elegida ? blanco : Cafe;
    if (engine::Image* palomita = fila.palomita.get()) palomita->gameObject().SetActive(elegida);
  }
}

bool KemuLanguageSelector::GestoEsEco() {
  const double ahora = engine::Time::unscaledTime();
  // Just accepted gestures move the reference time, so a run of echoes cannot extend the wait.
  // With taps at 10.00, 10.20 and 10.30 s, the second is dropped and the third, 0.30 s after the
  // first, counts. A negative time means no gesture yet.
  if (_ultimoGesto >= 0 && ahora - _ultimoGesto < SegundosEntreGestos) return true;
  _ultimoGesto = ahora;
  return false;
}

void KemuLanguageSelector::Alternar() {
  if (GestoEsEco()) return;
  if (_abierto)
    Cerrar();
  else
    Abrir();
}

void KemuLanguageSelector::CerrarPorFuera() {
  if (GestoEsEco()) return;
  Cerrar();
}

void KemuLanguageSelector::Elegir(DialogueLanguage idioma) {
  // Skips the echo filter, so a row tapped right after opening still counts. Choosing the current
  // language closes the panel too.
  LocalizationSettings::SetLanguage(idioma);
  Refrescar();
  Cerrar();
}

void KemuLanguageSelector::Abrir() {
  if (_abierto || !isActiveAndEnabled() || !_construido) return;
  _abierto = true;
  panelAbierto_ = true;
  Refrescar();
  engine::Transform& yo = transform();
  // The index must be read before the move. Becoming the last sibling draws the panel and its tap
  // catcher over the rest of the parent: child 2 of 6 goes to index 5 and returns to 2 on closing.
  _indiceOriginal = yo.GetSiblingIndex();
  if (const engine::Transform* padre = yo.parent()) yo.SetSiblingIndex(padre->childCount() - 1);
  if (engine::GameObject* bloqueo = _bloqueo.get()) bloqueo->SetActive(true);
  if (engine::RectTransform* panel = _panel.get()) panel->gameObject().SetActive(true);
  Animar(true);
}

void KemuLanguageSelector::Cerrar() {
  if (!_abierto) return;
  // The state changes before the fade, so the selector already counts as closed, and can be
  // reopened, while the panel is still visible.
  _abierto = false;
  panelAbierto_ = false;
  if (engine::GameObject* bloqueo = _bloqueo.get()) bloqueo->SetActive(false);
  _anim.Stop();
  // A routine cannot be relied on when the component is inactive, so the panel is then hidden
  // directly.
  if (isActiveAndEnabled()) {
    Animar(false);
  } else if (engine::RectTransform* panel = _panel.get()) {
    panel->gameObject().SetActive(false);
  }
  RestaurarPosicion();
}

void KemuLanguageSelector::CerrarInmediato() {
  const bool estabaAbierto = _abierto;
  _abierto = false;
  // A selector that was already closed must not clear the shared flag, which may belong to another
  // selector's open panel.
  if (estabaAbierto) panelAbierto_ = false;
  _anim.Stop();
  if (engine::GameObject* bloqueo = _bloqueo.get()) bloqueo->SetActive(false);
  // Done even when _abierto was false, because after Cerrar the panel stays active until its fade
  // ends.
  if (engine::RectTransform* panel = _panel.get()) {
    AplicarAnimacion(0);
    panel->gameObject().SetActive(false);
  }
  // Without an opening, _indiceOriginal is stale or still 0 and would move the object to the wrong
  // place.
  if (estabaAbierto) RestaurarPosicion();
}

void KemuLanguageSelector::RestaurarPosicion() {
  // SetSiblingIndex clamps to the siblings there are now.
  transform().SetSiblingIndex(std::max(0, _indiceOriginal));
}

void KemuLanguageSelector::Animar(bool abrir) {
  // Two routines at once would both write the panel's alpha and scale, and a leftover closing one
  // would hide a reopened panel.
  _anim.Stop();
  _anim = StartRoutine(Animacion(abrir));
}

engine::Routine KemuLanguageSelector::Animacion(bool abrir) {
  double t = 0;
  for (;;) {
    const float a = engine::Clamp01(static_cast<float>(t / SegundosAnimacion));
    if (a >= 1) break;
    // Opening starts fast and slows down, closing is linear: halfway, at 0.08 s, opening has k =
    // 0.75 and closing 0.5. Unscaled time keeps both running while the game is paused.
    AplicarAnimacion(abrir ? 1 - (1 - a) * (1 - a) : 1 - a);
    co_await engine::NextFrame{};
    t += engine::Time::unscaledDeltaTime();
  }
  // The loop leaves before drawing its last step, so the exact end value is set here.
  AplicarAnimacion(abrir ? 1 : 0);
  if (engine::RectTransform* panel = _panel.get()) {
    panel->transform().SetLocalScale({1, 1, 1});
    if (!abrir) panel->gameObject().SetActive(false);
  }
}

void KemuLanguageSelector::AplicarAnimacion(float k) {
  if (engine::CanvasGroup* grupo = _panelGrupo.get()) grupo->alpha = k;
  // k runs from 0 to 1 and scales the panel from 0.9 to 1. Its pivot is the top-right corner, so
  // it grows out from under the chip.
  const float s = 0.9f + 0.1f * k;
  if (engine::RectTransform* panel = _panel.get()) panel->transform().SetLocalScale({s, s, 1});
}

void KemuLanguageSelector::InstalarSondas() {
  KemuLanguageSelectorHooks& sondas = KemuLanguageSelectorHooks::Get();
  // Each enabled selector overwrites the probes with the same static functions, so it does not
  // matter which one came last.
  sondas.panelAbierto = &KemuLanguageSelector::PanelAbierto;
  sondas.cerradoPorAtrasEsteFrame = &KemuLanguageSelector::CerradoPorAtrasEsteFrame;
}

void KemuLanguageSelector::RetirarSondasSiNoQuedaOtro() {
  bool otro = false;
  gameObject().engine().ForEachObjectOfType<KemuLanguageSelector>([&](KemuLanguageSelector* s) {
    // This selector is left out because it is the one being disabled. Unbuilt ones do not count,
    // as they never install probes.
    if (s != this && s->isActiveAndEnabled() && s->_construido) otro = true;
  });
  // The press that closed a panel in this frame stays taken until the frame ends.
  if (!otro && !CerradoPorAtrasEsteFrame()) KemuLanguageSelectorHooks::Reset();
}

}  // namespace kemu
