#pragma once
// Steps a card of a document through up to three compact layouts ("fit-1",
// "fit-2", "fit-3" on the card; the sheets say what each compacts) until its
// content fits its scroll view without scrolling. Content never shows scroll
// bars. Each geometry change of the scroll view's content or viewport
// schedules one evaluation, 1 ms later on the scroll view's scheduler (so on
// a later layout pass); an evaluation that finds the content more than 1 px
// taller than the viewport raises the level by one and looks again after
// the next pass. Levels only rise; Reiniciar starts over.

#include <memory>

#include "engine/base/event.h"
#include "engine/ui/document/visual_element.h"

namespace engine {
class ScrollView;
}

namespace kemu {

class KemuAjusteAltura {
 public:
  static constexpr int NivelMaximo = 3;

  // None when either is missing. Hides both scrollers of `scroll`.
  static std::unique_ptr<KemuAjusteAltura> Crear(engine::ScrollView* scroll, engine::VisualElement* tarjeta);
  ~KemuAjusteAltura();
  KemuAjusteAltura(const KemuAjusteAltura&) = delete;
  KemuAjusteAltura& operator=(const KemuAjusteAltura&) = delete;

  int Nivel() const { return nivel_; }
  // Applies clamp(nivelInicial, 0, 3) and schedules an evaluation.
  void Reiniciar(int nivelInicial);
  // Raised with the new level each time it rises.
  engine::Event<int>& NivelSubio() { return nivelSubio_; }

  // While true, evaluations change nothing (the soft keyboard is up).
  bool Congelado = false;

 private:
  KemuAjusteAltura(engine::ScrollView& scroll, engine::VisualElement& tarjeta);
  bool Vivos() const;
  void Programar();
  void Aplicar(int nivel);
  void Evaluar();
  bool DebeSubir() const;

  engine::VisualElement* tarjeta_;
  engine::ScrollView* scroll_;
  std::weak_ptr<const bool> tarjetaViva_, scrollVivo_;
  int nivel_ = 0;
  bool pendiente_ = false;
  engine::ScheduledItemId programado_ = 0;
  engine::ListenerId oyenteContenido_ = 0, oyenteVentana_ = 0;
  engine::Event<int> nivelSubio_;
};

}  // namespace kemu
