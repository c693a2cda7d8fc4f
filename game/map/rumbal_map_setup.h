#pragma once
// The map set-up on the map scene's object tagged "Map" (next to the map
// view, tile-set, camera orbit, input controller and tile cache). This half
// configures the map when it is created and when it starts: the device grade
// (geometry by RAM, memory by device tier), the tile cache's style version,
// the provider address for 512 or 1024-pixel tiles, the mesh coverage, the
// camera orbit, the ground colour and the input controller. The runtime half
// (rumbal_map_setup_runtime.cpp) preloads the zoom levels below the start,
// holds the input controller off until the map is ready (tiles quiet and the
// preload complete after at least a second, or the maximum wait), then keeps
// the zoom and pan limits, recentres on GPS fixes when the avatar does not
// drive the centre, turns the camera with one finger and unloads unused tiles.
//
// Readiness: not ready (input off, 8 downloads, optimizer in initial-load
// mode, housekeeping every frame) -> ready (input on, 2 or 3 downloads,
// gestures and orbit guard), once per scene.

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
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/core/kemu_device_tier.h"

namespace kemu {

class GPSLocationService;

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

  // --- runtime (readiness, preload, gestures, housekeeping) -----------------------------
  static constexpr const char* PrefMapaCargado = "KeMu_MapaPrecargadoOK";
  float minSettleSeconds = 1;               // seconds before the map may become ready
  float maxWaitSeconds = 18;                // seconds before the map is declared ready anyway
  float maxWaitPrimeraVezSeconds = 28;      // the same on the first load of an installation
  float tileUnloadInterval = 2;             // seconds between unloads of unused tiles
  float segundosPorNivelPrecarga = 8;       // maximum wait per preloaded zoom level, seconds
  bool registrarZoomEnDispositivo = false;  // every zoom change goes to the forensic log
  bool mapInteractionReady = false;         // read by the loading screen
  bool precargaCompleta = false;            // the zoom preload has finished
  bool zoomLimitsApplied = false;           // the zoom range is installed on the view
  bool locationAnchored = false;            // the pan range is installed
  double anchorLat = 0, anchorLon = 0;      // centre of the pan range, degrees
  bool hasAnchorCandidate = false;          // a real fix was received for the anchor

  // True while no clean map load has happened on this installation.
  static bool EsPrimeraCarga();
  // The longest the map waits for its tiles before it is declared ready, seconds.
  float MaxEsperaEfectiva() const;
  bool MapReady() const { return mapInteractionReady; }
  // Tiles of the map's manager still idle or loading; 0 without a map.
  static int ContarTilesPendientes(const engine::MapView* map);
  // GPSLocationService.OnLocationUpdated: the pan anchor and the recentring.
  void OnGPSUpdate(float lat, float lon);
  // Seconds since the readiness clock started (unscaled).
  double SegundosDesdeInicio() const;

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
  static Cobertura CalcularCobertura(float aspect, float cameraDistance, float sizePerUnit, float safetyMargin,
                                     int textureRes);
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
  void Update() override;
  void OnDestroy() override;

 private:
  // Runtime half: started at the end of Start, stopped in OnDestroy.
  void IniciarTiempoDeEjecucion();
  void TerminarTiempoDeEjecucion();
  void ConfigurarEscalaDeReferencia();
  engine::Routine PrecargarZoom();
  engine::Routine EsperarTilesQuietos(double limiteSec);
  void ComprobarListo();
  void DeclararListo(double t, int pending, int queued, bool clean);
  void Mantenimiento(bool pressed);
  void InstalarRangoDeZoom();
  void AnclarRangoDePaseo();
  void MantenerRangos(bool pressed);
  void SeguirAvatarFueraDeZona();
  void MigaDeZoom(int dedos);
  void MantenimientoDeTiles(bool pressed);
  void GuardiaDeOrbita();
  void GiroConUnDedo(engine::Vector2 delta);
  int DedosActivos() const;
  bool AlgoPulsado() const;
  float MinimoEfectivo() const { return minZoom; }

  double interactionStartTime_ = 0;
  double lastTileUnloadTime_ = 0;
  double ultimoResumenTiles_ = 0;
  double lastBuildingsGuardTime_ = -999;
  double proximoAvisoOrbita_ = 0;
  float zoomDiagPrevio_ = -1;
  bool hadFingersLastFrame_ = false;
  engine::Vector2 ultimoRaton_;  // mouse position of the previous frame, pixels
  bool runtimeStarted_ = false;
  engine::ListenerId gpsId_ = 0;
  engine::Ref<GPSLocationService> gps_;
  void AplicarGamaDeMemoria();
  void QuitarEdificiosProcedurales();
  void DiagnosticoDeRender();
  void ConectarDiagnostico();

  engine::Ref<engine::MapView> map_;
  engine::Ref<engine::TileSetControl> tileSet_;
  engine::Ref<engine::CameraOrbit> orbit_;
  engine::Ref<engine::MapInputController> input_;
  engine::Ref<engine::TileCache> cache_;
  engine::ListenerId samplingId_ = 0;
  int lastScreenWidth_ = 0, lastScreenHeight_ = 0;
};

}  // namespace kemu
