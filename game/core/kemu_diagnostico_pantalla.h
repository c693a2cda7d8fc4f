#pragma once
// The testers' on-screen diagnostics: how the previous run ended and live
// memory figures, refreshed once a second. The immediate-mode drawing is
// modelled as data (panel rect, text rect, font size, text), which a renderer
// paints and tests read. Three presses on the panel (mouse or finger) hide it.

#include <functional>
#include <string>

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace kemu {

class KemuDiagnosticoPantalla : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuDiagnosticoPantalla";
  static constexpr int ToquesParaOcultar = 3;

  // Figures owned by other subsystems (the map view's tiles, the tile
  // optimizer, the memory guard) and the engine's memory counters. Each
  // reports a neutral value until its owner fills it in: the map set-up wires
  // the tile count, the target side and the optimizer's summary when it
  // configures the overlay.
  struct Fuentes {
    std::function<int()> tilesCargados = [] { return -1; };  // -1: no map view
    std::function<int()> resolucionTilesPx = [] { return 0; };
    std::function<std::string()> presion = [] { return std::string("-"); };
    std::function<std::string()> resumenOptimizador = [] { return std::string(); };
    std::function<long long()> motorTotalMB = [] { return 0LL; };
    std::function<long long()> gpuMB = [] { return 0LL; };
    std::function<long long()> heapUsadoMB = [] { return 0LL; };
    std::function<long long()> heapReservadoMB = [] { return 0LL; };
  };

  static bool Activo();
  static KemuDiagnosticoPantalla* Instancia();
  static Fuentes& fuentes();
  static void Configurar(bool activo);

  std::string cabecera = "(leyendo forense...)";
  std::string vivo;

  // The immediate-mode draw, in GUI coordinates (pixels, origin top left).
  engine::Rect Panel() const;
  engine::Rect AreaTexto() const;
  int TamanoFuente() const;
  std::string Texto() const;
  // A press at a screen point (pixels, origin bottom left); returns whether it
  // fell on the panel and was counted. Update feeds it every press the
  // engine's input saw this frame.
  bool Pulsar(engine::Vector2 screenPoint);
  int toques() const { return toquesParaOcultar_; }

  int executionOrder() const override { return 2000; }
  static void ResetStatics();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Medir();
  void LeerPulsaciones();

  double proximaMedida_ = 0;  // unscaled s
  int toquesParaOcultar_ = 0;
};

}  // namespace kemu
