#pragma once
// Keeps a landmark building's model standing on its geographic position on
// the map's tile-set mesh, re-placed every frame after the ordinary updates
// (the mesh's geographic-to-world mapping moves with the map's centre and
// zoom). Two modes:
// - relative (test) placement: a fixed offset in metres from the run's first
//   real GPS fix (GeoAnchorOrigin); the model keeps its authored size at the
//   reference scale and grows or shrinks with the zoom within 0.4..2.5;
// - fixed real location: the building's real latitude and longitude, its main
//   facade turned to a compass bearing, scaled to fit its real footprint.
//
// States: unplaced -> placed (relative or fixed); fixed -> relative through
// DesactivarUbicacionFija; relative -> fixed through ConfigurarUbicacionFija.
// Fallback GPS positions never place a building.

#include <cstdint>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class TileSetControl;
}

namespace kemu {

class GPSLocationService;

class GeoAnchoredBuilding : public engine::Component {
 public:
  static constexpr double MetersPerDegreeLat = 111320.0;
  // Factor on the relative offsets; the route manager sets its test distance scale here.
  static constexpr float EscalaOffsetsPruebasInicial = 1;
  inline static float EscalaOffsetsPruebas = EscalaOffsetsPruebasInicial;
  static void ResetStatics() { EscalaOffsetsPruebas = EscalaOffsetsPruebasInicial; }

  // --- editor-set or set by the route manager --------------------------------
  float offsetMetersNorth = 90;              // relative mode: metres north (+) / south (-) of the first fix
  float offsetMetersEast = 0;                // relative mode: metres east (+) / west (-)
  float heightOffset = 0;                    // world height above the map mesh
  float baseScaleMultiplier = 1;             // relative mode: extra scale after the zoom compensation
  bool usarUbicacionFija = false;            // fixed real-location mode
  double latitudFija = 0, longitudFija = 0;  // fixed mode: degrees
  float rumboFachadaGrados = 0;              // fixed mode: bearing the main facade looks to (0 N, 90 E)
  float giroFachadaModeloGrados = 0;         // model side with the facade, multiples of 90 (0 = +Z, 90 = +X)
  float anchoRealMetros = 0;                 // real facade length, metres; 0 = no limit
  float fondoRealMetros = 0;                 // real depth, metres; 0 = no limit
  float ajusteEscalaReal = 1;                // fine factor on the real scale
  float exageracionAltura = 1;               // factor on the height only

  // --- read-outs -------------------------------------------------------------
  double TargetLat() const { return targetLat; }
  double TargetLon() const { return targetLon; }
  bool HasGeo() const { return hasTarget; }
  bool IsFixed() const { return usarUbicacionFija; }
  float UnitsPerMeter() const { return unitsPerMeter_; }    // world units per metre at the target
  float ZoomMultiplier() const { return zoomMultiplier_; }  // UnitsPerMeter / reference, 0.4..2.5
  bool hasModelSize() const { return hasModelSize_; }
  engine::Vector3 modelLocalSize() const { return modelLocalSize_; }

  // Switches to fixed mode at the real position. Factors of 0 or below mean 1;
  // a model size with every component above 0.0001 is taken as measured.
  void ConfigurarUbicacionFija(double lat, double lon, float rumboFachada, float giroFachadaModelo, float anchoMetros,
                               float fondoMetros, float ajusteEscala, float exagAltura, float altura,
                               engine::Vector3 tamanoModeloFijo);
  // Back to relative mode (only from fixed mode), with the rotation from before.
  void DesactivarUbicacionFija();
  // GPSLocationService.OnLocationUpdated while a relative building waits for its latch.
  void OnFirstLocation(float lat, float lon);

  // Fixed-mode scale from the model's size and the real footprint (`unitsPerMeter` at the
  // target); <= 0 when neither real size gives a usable term.
  static float EscalaReal(engine::Vector3 modelSize, float giroFachadaModelo, float anchoMetros, float fondoMetros,
                          float ajuste, float unitsPerMeter);

  bool hasTarget = false;
  double targetLat = 0, targetLon = 0;

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void BeginRelativeLatch();
  void LatchAt(double lat, double lon);
  void LatchFixed();
  void Place();
  bool MeasureScale();
  void OrientAndScaleFixed();
  void MeasureModel();
  void Unsubscribe();

  engine::Ref<engine::TileSetControl> tileSet_;
  engine::Ref<GPSLocationService> gps_;
  std::uint64_t gpsListener_ = 0;
  bool hasModelSize_ = false;
  engine::Vector3 modelLocalSize_;
  bool hasOriginalRotation_ = false;
  engine::Quaternion originalRotation_;
  float unitsPerMeter_ = 0;
  float zoomMultiplier_ = 1;
};

}  // namespace kemu
