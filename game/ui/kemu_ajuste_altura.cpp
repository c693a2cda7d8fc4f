/*
 * Raises a card's compactness level one step at a time while its content overflows the scroll
 * view. Geometry events and Reiniciar lead to Programar, which queues Evaluar; that applies the
 * next level and queues another look, until DebeSubir says no. The scroll view and card are not
 * owned, so weak lifetime tokens guard the raw pointers.
 */
#include "game/ui/kemu_ajuste_altura.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/document/scroll_view.h"

namespace kemu {
namespace {

constexpr double kRetrasoMs = 1;

}  // namespace

std::unique_ptr<KemuAjusteAltura> KemuAjusteAltura::Crear(engine::ScrollView* scroll, engine::VisualElement* tarjeta) {
  if (scroll == nullptr || tarjeta == nullptr) return nullptr;
  return std::unique_ptr<KemuAjusteAltura>(new KemuAjusteAltura(*scroll, *tarjeta));
}

KemuAjusteAltura::KemuAjusteAltura(engine::ScrollView& scroll, engine::VisualElement& tarjeta)
    : tarjeta_(&tarjeta), scroll_(&scroll), tarjetaViva_(tarjeta.lifetime()), scrollVivo_(scroll.lifetime()) {
  scroll.SetVerticalScrollerVisibility(engine::ScrollerVisibility::Hidden);
  scroll.SetHorizontalScrollerVisibility(engine::ScrollerVisibility::Hidden);
  auto alCambiar = [this](const engine::GeometryChangedEvent&) { Programar(); };
  oyenteContenido_ = scroll.contentContainer().geometryChanged().Subscribe(alCambiar);
  oyenteVentana_ = scroll.contentViewport().geometryChanged().Subscribe(alCambiar);
}

KemuAjusteAltura::~KemuAjusteAltura() {
  // The scroll view may have gone before its fitter: then so have its listeners.
  if (scrollVivo_.expired()) return;
  scroll_->contentContainer().geometryChanged().Unsubscribe(oyenteContenido_);
  scroll_->contentViewport().geometryChanged().Unsubscribe(oyenteVentana_);
  // The queued callback captures this object, so it must not outlive it.
  scroll_->CancelScheduled(programado_);
}

bool KemuAjusteAltura::Vivos() const { return !scrollVivo_.expired() && !tarjetaViva_.expired(); }

void KemuAjusteAltura::Reiniciar(int nivelInicial) {
  if (!Vivos()) return;
  Aplicar(std::clamp(nivelInicial, 0, NivelMaximo));
  Programar();
}

void KemuAjusteAltura::Programar() {
  // Several geometry changes in one pass collapse into one evaluation.
  if (pendiente_ || scrollVivo_.expired()) return;
  pendiente_ = true;
  programado_ = scroll_->Schedule([this] { Evaluar(); }, kRetrasoMs);
}

void KemuAjusteAltura::Aplicar(int nivel) {
  nivel_ = nivel;
  // Exactly one class is on at a level from 1 to 3, and none at 0: level 2 turns "fit-2" on and
  // the other two off.
  for (int i = 1; i <= NivelMaximo; ++i) tarjeta_->EnableInClassList("fit-" + std::to_string(i), i == nivel);
}

bool KemuAjusteAltura::DebeSubir() const {
  if (Congelado || !tarjeta_->attachedToPanel() || !tarjeta_->isDisplayed()) return false;
  const float ventana = scroll_->contentViewport().worldBound().height;
  const float contenido = scroll_->contentContainer().worldBound().height;
  // Sizes can be NaN before the first layout; comparing them would decide nothing useful.
  if (std::isnan(ventana) || std::isnan(contenido)) return false;
  if (ventana <= 1 || contenido <= 1) return false;
  // With a viewport of 400, content of 401 stays and 401.5 steps up.
  return contenido > ventana + 1 && nivel_ < NivelMaximo;
}

void KemuAjusteAltura::Evaluar() {
  // Cleared before the early return, or no later change could schedule again.
  pendiente_ = false;
  if (!Vivos() || !DebeSubir()) return;
  Aplicar(nivel_ + 1);
  nivelSubio_.InvokeIsolated("[AjusteAltura] NivelSubio", nivel_);
  Programar();
}

}  // namespace kemu
