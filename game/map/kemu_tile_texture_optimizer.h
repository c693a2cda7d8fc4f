#pragma once
// Post-processes every raster tile texture the map's tile manager finishes
// loading: shrinks it to the device's target side, drops the alpha channel,
// builds mip maps whose every level is a multiple of 4 pixels, compresses it
// to the GPU format and frees the CPU copy.
//
// Work is queued and done on the main thread after the frame's updates,
// within a per-frame time budget, never while a finger is down unless the
// queue has grown past its limit, and without a budget during the map's
// initial load. After 8 failures in a row it switches itself off for the
// rest of the process and the tile-set compresses tiles itself.
//
//   inactive --Activar--> active --8 failures in a row--> switched off (until restart)
//   active --Desactivar--> inactive

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/event.h"
#include "engine/mapview/map_tile.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace kemu {

// The hidden runner that gives the optimizer its per-frame pass.
class KemuTileTextureOptimizerRunner : public engine::Component {
 public:
  int executionOrder() const override { return 10000; }

 protected:
  void LateUpdate() override;
  void OnDestroy() override;
};

class KemuTileTextureOptimizer {
 public:
  // The stopwatch the budget and the stage times read, in milliseconds.
  using Cronometro = std::function<double()>;

  struct Pendiente {
    std::weak_ptr<engine::MapTile> tile;
    std::weak_ptr<engine::Texture2D> src;
  };

  struct ResultadoProceso {
    std::shared_ptr<engine::Texture2D> texture;  // nullptr on failure
    std::string error;
  };

  // --- written by other parts ----------------------------------------------------
  inline static int TopePorPresion = 0;         // cap on the side set under memory pressure; 0 = none
  inline static int MaxPendientes = 6;          // queue length past which tiles are processed regardless
  inline static bool ModoCargaInicial = false;  // initial-load mode: no time budget

  // --- read-only to others -------------------------------------------------------------
  static int ResolucionObjetivo() { return resolucionObjetivo_; }
  static float PresupuestoMsPorFrame() { return presupuestoMs_; }
  static bool Activo() { return activo_; }
  static int Procesados() { return procesados_; }
  static int Fallidos() { return fallidos_; }
  static int RutaEnSitio() { return rutaEnSitio_; }
  static int RutaRapida() { return rutaRapida_; }
  static int RutaLenta() { return rutaLenta_; }
  static double MsBucle() { return msBucle_; }
  static double MsMipmaps() { return msMipmaps_; }
  static double MsCompresion() { return msCompresion_; }
  static double MsSoltar() { return msSoltar_; }
  static int Saltados() { return saltados_; }
  static int MaxCola() { return maxCola_; }
  static const std::string& FormatoOrigen() { return formatoOrigen_; }
  static int FallosSeguidos() { return fallosSeguidos_; }
  static bool ApagadoPorFallos() { return apagadoPorFallos_; }

  static void Activar(int resolucion, int maxPendientes, float presupuestoMs);
  static void Desactivar();
  // Start-up hook (subsystem registration): everything back to its initial
  // value except the target side and the logged-format flag.
  static void ReiniciarEstaticos();

  static int Pendientes() { return static_cast<int>(cola_.size()); }
  static void VaciarCola();
  static double MsPromedio() { return procesados_ > 0 ? msTotal_ / procesados_ : 0.0; }
  static std::string Resumen();

  // Internal rules, public for tests and benchmarks.
  static bool EsComprimida(engine::TextureFormat format);
  static int NivelesDeMip(int side);
  // Byte indices of red, green and blue inside one texel; false when the format has none.
  static bool OrdenDeCanales(engine::TextureFormat format, int (&orden)[3]);
  static ResultadoProceso Procesar(const engine::Texture2D& source, int side, bool free, bool compress);

  // The tile manager's tile-loaded handler.
  static void AlCargarTile(engine::MapTile& tile);
  // Replaces the stopwatch (tests measure cost without depending on speed).
  static void SetCronometro(Cronometro cronometro);

 private:
  friend class KemuTileTextureOptimizerRunner;
  static void PasadaDeCola(double presupuestoMs, bool sinPresupuesto);
  static void ProcesarUno(const Pendiente& p);
  static bool CompresionEnSitio(engine::Texture2D& texture);
  static void ContarExito(double inicioMs);
  static void ContarFallo(const std::string& error);
  static bool DedosAbajo();
  static double AhoraMs();
  static void CrearRunner();

  inline static int resolucionObjetivo_ = 512;
  inline static float presupuestoMs_ = 6;
  inline static bool activo_ = false;
  inline static int procesados_ = 0, fallidos_ = 0, rutaEnSitio_ = 0, rutaRapida_ = 0, rutaLenta_ = 0;
  inline static double msBucle_ = 0, msMipmaps_ = 0, msCompresion_ = 0, msSoltar_ = 0;
  inline static int saltados_ = 0, maxCola_ = 0;
  inline static std::string formatoOrigen_;
  inline static int fallosSeguidos_ = 0;
  inline static bool apagadoPorFallos_ = false;
  inline static std::deque<Pendiente> cola_;
  inline static double msTotal_ = 0;
  inline static engine::Ref<KemuTileTextureOptimizerRunner> runner_;
  inline static bool redibujarPendiente_ = false;
  inline static bool formatoReportado_ = false;
  inline static engine::ListenerId suscripcion_ = 0;
  inline static Cronometro cronometro_;
};

}  // namespace kemu
