#pragma once
// A self-building language switch for canvas screens: a chip in the top-right
// corner of the safe area with the current language's code beside a globe,
// and a panel that drops down under it with one row per interface language.
// Placed on an object inside a canvas, it builds every object it shows when it
// wakes. A row stores the language through LocalizationSettings, whose change
// event refreshes every selector (and every localized text).
//
// While the panel is open the back key closes it, and back navigation leaves
// that press alone: it reads PanelAbierto and CerradoPorAtrasEsteFrame through
// KemuLanguageSelectorHooks, which enabled selectors fill.

#include <array>
#include <cstdint>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/core/dialogue_language.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace kemu {

class KemuLanguageSelector : public engine::Component {
 public:
  // Canvas units.
  static constexpr float Margen = 32;
  static constexpr float ChipAlto = 96;
  static constexpr float ChipAncho = 214;
  static constexpr float PanelAncho = 520;
  static constexpr float FilaAlto = 108;
  static constexpr float FilaSeparacion = 8;
  static constexpr float PanelPad = 24;
  static constexpr float TituloAlto = 50;
  // A second chip or outside tap this soon after the last is the same touch's echo.
  static constexpr double SegundosEntreGestos = 0.25;
  static constexpr float SegundosAnimacion = 0.16f;  // unscaled

  static constexpr engine::Color Naranja{230 / 255.0f, 90 / 255.0f, 20 / 255.0f, 1};
  static constexpr engine::Color NaranjaBorde{219 / 255.0f, 86 / 255.0f, 15 / 255.0f, 1};
  static constexpr engine::Color Turquesa{19 / 255.0f, 173 / 255.0f, 170 / 255.0f, 1};
  static constexpr engine::Color Cafe{58 / 255.0f, 48 / 255.0f, 40 / 255.0f, 1};
  static constexpr engine::Color Panel{252 / 255.0f, 246 / 255.0f, 233 / 255.0f, 0.97f};
  static constexpr engine::Color FilaReposo{0.227f, 0.188f, 0.157f, 0.07f};

  static constexpr int NumIdiomas = 3;
  static constexpr std::array<DialogueLanguage, NumIdiomas> Idiomas{DialogueLanguage::Spanish,
                                                                    DialogueLanguage::English,
                                                                    DialogueLanguage::German};
  static constexpr std::array<const char*, NumIdiomas> Codigos{"ES", "EN", "DE"};
  static constexpr std::array<const char*, NumIdiomas> Nombres{"Español", "English", "Deutsch"};

  // A panel is open; shared by all selectors, it follows the last one opened or closed.
  static bool PanelAbierto() { return panelAbierto_; }
  // The back key closed a panel in the current frame.
  static bool CerradoPorAtrasEsteFrame();
  // Back to a fresh process: no panel open, no back press recorded.
  static void ReiniciarEstaticos();

  void Refrescar();
  void Abrir();
  void Cerrar();
  void CerrarInmediato();
  void Alternar();        // the chip's tap
  void CerrarPorFuera();  // a tap outside the panel
  void Elegir(DialogueLanguage idioma);
  void AlCambiarIdioma(DialogueLanguage idioma);

  bool abierto() const { return _abierto; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Fila {
    DialogueLanguage idioma = DialogueLanguage::Spanish;
    engine::Ref<engine::Image> fondo;
    engine::Ref<engine::Image> insignia;
    engine::Ref<engine::Text> codigo;
    engine::Ref<engine::Text> nombre;
    engine::Ref<engine::Image> palomita;
  };

  // Building, in kemu_language_selector_build.cpp.
  void Construir();
  void ConstruirChip();
  void ConstruirPanel();
  void ConstruirFila(engine::Transform& panel, int i);
  void AjustarZonaSegura();

  bool GestoEsEco();
  void RestaurarPosicion();
  void Animar(bool abrir);
  engine::Routine Animacion(bool abrir);
  void AplicarAnimacion(float k);
  static void InstalarSondas();
  void RetirarSondasSiNoQuedaOtro();

  static bool panelAbierto_;
  static std::int64_t _frameCierreEsc;

  engine::Ref<engine::RectTransform> _zona;
  engine::Ref<engine::GameObject> _bloqueo;
  engine::Ref<engine::RectTransform> _panel;
  engine::Ref<engine::CanvasGroup> _panelGrupo;
  engine::Ref<engine::Text> _chipCodigo;
  engine::Ref<engine::Text> _titulo;
  std::array<Fila, NumIdiomas> _filas;
  bool _construido = false;
  bool _abierto = false;
  int _indiceOriginal = 0;
  engine::Rect _ultimaAreaSegura;
  engine::RoutineHandle _anim;
  double _ultimoGesto = -1;
  engine::ListenerId _suscripcion = 0;
};

}  // namespace kemu
