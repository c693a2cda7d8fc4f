#pragma once
// The map set-up on the map scene's object tagged "Map" (next to the map
// view, tile-set, camera orbit, input controller and tile cache). This half
// configures the map when it is created and when it starts: the device grade
// (geometry by RAM, memory by device tier), the tile cache's style version,
// the provider address for 512 or 1024-pixel tiles, the mesh coverage, the
// camera orbit, the ground colour and the input controller. The runtime half
// (readiness, preload, gestures, housekeeping) joins it in this class.

#include <string>

#include "engine/base/math.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/mapview/map_input_controller.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/texture.h"
#include "engine/render/texture_settings.h"
#include "engine/scene/component.h"
#include "game/core/kemu_device_tier.h"

namespace kemu {

class RumbalMapSetup : public engine::Component {
 public:
  static constexpr const char* CacheVersionPrefsKey = "KeMu_MapStyleCacheVersion";
  static constexpr const char* CacheKeyPrefsKey = "KeMu_MapTileCacheKey";

  // --- editor-set fields ------------------------------------------------------------
  int mapStyleCacheVersion = 2;
  bool forceResetToDefaultsOnNextPlay = false;
  float cameraTiltX = 45;            // degrees
  float cameraDistance = 140;        // world units
  float sizePerDistanceUnit = 3.2f;  // manual mode only
  float safetyMargin = 1.6f;         // manual mode only
  bool autoAdjustOnResize = true;
  bool autoQualityByDeviceTier = true;
  int meshTextureResolution = 3072;  // manual mode only, pixels
  std::string detectedTierInfo = "(se calcula en Play)";
  int tileResolutionMultiplier = 1;
  int resolucionTileGamaAlta = 512, resolucionTileGamaMedia = 512, resolucionTileGamaBaja = 512;  // pixels
  engine::FilterMode tileFilterMode = engine::FilterMode::Trilinear;
  int tileAnisoLevel = 16;
  bool useMipmaps = true;
  bool forceRenderScaleToOne = false;
  float minZoom = 19, maxZoom = 20;
  bool restrictPanArea = true;
  float panRadiusDegrees = 0.01f;
  float dragRotateSensitivity = 0.1f;
  engine::Color colorFondoMapa = engine::Color::FromBytes(239, 247, 246, 255);
  bool fondoDeCamaraConColorDelMapa = true;
  bool mostrarDiagnosticoMemoria = false;

  // --- effective values (manual-mode values until the set-up runs) ---------------------
  int effectiveTextureRes = 3072;
  float effectiveSizePerUnit = 3.2f;
  float effectiveSafetyMargin = 1.6f;
  bool effectiveUse2x = true;
  int effectiveParentLevels = 2;
  int effectiveAniso = 16;
  int effectiveMaxDownloads = 3;
  int effectiveMsaa = 0;
  int effectiveTileRes = 512;
  int effectiveMemCacheMB = 1;
  int effectiveColaTiles = 6;
  float effectivePresupuestoMs = 6;
  engine::AnisotropicFiltering effectiveAnisoMode = engine::AnisotropicFiltering::ForceEnable;
  int effectiveNivelesPrecarga = 3;
  int effectiveMaxDownloadsCarga = 8;

  // The editor's reset values (also applied by forceResetToDefaultsOnNextPlay).
  void Reset();

  // Device grade from RAM (MB) and tier; writes the effective values and detectedTierInfo.
  void ResolverGama(int ramMB, KemuDeviceTier tier);
  // "2-1024": the style version and the tile size the cache holds.
  static std::string ClaveCache(int version, bool use2x);
  // Whether the stored version and key ask for the tile cache to be cleared.
  static bool CacheDesactualizada(int storedVersion, const std::string& storedKey, int version, bool use2x);
  // Clears the tile caches when the stored version or key differ; stores the
  // new ones only when nothing needed clearing or the clear succeeded.
  void VerificarVersionCache();
  // The provider address with every "@2x" removed.
  static std::string QuitarMarca2x(std::string url);
  // "@2x" before the query, unless the address already asks for large tiles.
  static std::string ConMarca2x(const std::string& url);

  struct Cobertura {
    float sizeUnits = 0;
    int texturePx = 0;
  };
  static Cobertura CalcularCobertura(float aspect, float cameraDistance, float sizePerUnit, float safetyMargin, int textureRes);
  // Resizes the tile-set for the main camera's (or the screen's) aspect.
  void AplicarCobertura();

  // World units per metre at `lat` at the reference zoom (maxZoom) on the
  // current mesh: the value for MapZoomScaleReference.Configure, at which
  // author-sized models keep their modelled size.
  double UnidadesPorMetroDeReferencia(double lat) const;

  // Material-texture handler: the tile sampling settings on both textures.
  void ApplyTileSampling(engine::MapTile* tile, engine::Texture2D* material);
  // Zoom validation: a zoom inside [minZoom, maxZoom] passes; any other is
  // refused and the view is put at the nearest limit instead.
  bool OnValidateZoomGesture(engine::MapZoomSource source, float newZoom);

  engine::MapView* map() const { return map_.get(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void AplicarGamaDeMemoria();
  void QuitarEdificiosProcedurales();
  void DiagnosticoDeRender();

  engine::Ref<engine::MapView> map_;
  engine::Ref<engine::TileSetControl> tileSet_;
  engine::Ref<engine::CameraOrbit> orbit_;
  engine::Ref<engine::MapInputController> input_;
  engine::Ref<engine::TileCache> cache_;
  engine::ListenerId samplingId_ = 0;
  int lastScreenWidth_ = 0, lastScreenHeight_ = 0;
};

}  // namespace kemu
