/*
 * Configures the map object in two stages. Awake collects sibling components into handles, derives
 * the effective* values from device memory or manual settings, and passes them to the tile cache,
 * downloader and texture optimizer. Start then sets up camera, tile set, input and mesh coverage
 * before calling IniciarTiempoDeEjecucion. ResolverGama has to come before VerificarVersionCache
 * and AplicarGamaDeMemoria, which read its results. From then on tile textures and zoom gestures
 * arrive through callbacks that hold this component, so OnDestroy detaches them.
 */
#include "game/map/rumbal_map_setup.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/map/kemu_tile_texture_optimizer.h"

namespace kemu {
namespace {

// Shortest decimal text of a float, as the summary line shows sizes ("2", "2.2").
std::string Corto(float v) {
  std::ostringstream s;
  // Rounding to hundredths comes first, and the stream's default format then drops trailing zeros:
  // 1.354 gives "1.35" and 2.0 gives "2".
  s << std::round(v * 100.0f) / 100.0f;
  return s.str();
}

void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that contains `what` is not
  // replaced again. `what` must not be empty, since an empty string matches at every position.
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
    s.replace(p, what.size(), with);
}

}  // namespace

void RumbalMapSetup::Reset() {
  autoAdjustOnResize = true;
  meshTextureResolution = 4096;
  cameraTiltX = 45;
  cameraDistance = 140;
  sizePerDistanceUnit = 3.2f;
  safetyMargin = 1.6f;
  tileResolutionMultiplier = 1;
  tileFilterMode = engine::FilterMode::Trilinear;
  tileAnisoLevel = 16;
  minZoom = 19;
  maxZoom = 20;
  useMipmaps = true;
  forceRenderScaleToOne = false;
  restrictPanArea = true;
  panRadiusDegrees = 0.01f;
  dragRotateSensitivity = 0.1f;
}

// --- creation ---------------------------------------------------------------------------

void RumbalMapSetup::Awake() {
  // This comes before the settings are read below, and clearing the flag makes the reset happen
  // once.
  if (forceResetToDefaultsOnNextPlay) {
    Reset();
    forceResetToDefaultsOnNextPlay = false;
  }
  DiagnosticoDeRender();
  auto& obj = gameObject();
  map_.Reset(obj.GetComponent<engine::MapView>());
  tileSet_.Reset(obj.GetComponent<engine::TileSetControl>());
  orbit_.Reset(obj.GetComponent<engine::CameraOrbit>());
  QuitarEdificiosProcedurales();
  input_.Reset(obj.GetComponent<engine::MapInputController>());
  cache_.Reset(obj.GetComponent<engine::TileCache>());
  ConectarDiagnostico();
  KemuDiagnosticoPantalla::Configurar(mostrarDiagnosticoMemoria);
  if (autoQualityByDeviceTier) {
    ResolverGama(KemuDeviceMemory::TotalRamMB(), KemuDeviceMemory::Tier());
  } else {
    // The arguments do not matter here: with automatic quality off, ResolverGama returns from its
    // manual branch before reading them.
    ResolverGama(0, KemuDeviceTier::Low);
  }
  // Needs effectiveUse2x from ResolverGama, because the download size is part of the stored cache
  // key.
  VerificarVersionCache();
  AplicarGamaDeMemoria();
}

void RumbalMapSetup::DiagnosticoDeRender() {
  engine::DeviceInfo* device = engine::Device::Current();
  if (!device) return;
  auto& q = device->quality();
  engine::Log::Info("[MapSetup] Render: escala " + Corto(q.renderScale) + ", MSAA " + std::to_string(q.antiAliasing) +
                    ".");
  // Only raises a scale below 1; a higher one stays. The log line above shows the value as it was
  // found.
  if (forceRenderScaleToOne && q.renderScale < 1.0f) q.renderScale = 1.0f;
}

// The overlay outlives this scene; it reads the map through a weak handle, so
// once the map is gone it shows no map view (-1) until the next set-up wires
// its own.
void RumbalMapSetup::ConectarDiagnostico() {
  auto& f = KemuDiagnosticoPantalla::fuentes();
  f.tilesCargados = [map = map_] {
    const engine::MapView* view = map.get();
    if (!view) return -1;
    int cargados = 0;
    for (const auto& tile : view->tileManager().tiles()) cargados += tile->status() == engine::TileStatus::Loaded;
    return cargados;
  };
  f.resolucionTilesPx = [] { return KemuTileTextureOptimizer::ResolucionObjetivo(); };
  f.resumenOptimizador = [] { return KemuTileTextureOptimizer::Resumen(); };
}

// Mesh texture and covered area are graded by RAM, while tile size, cache and downloads follow the
// tier, so the two can differ: 4000 MB with tier value 0 gives MEDIA geometry and BAJA memory. The
// manual branch leaves the anisotropic mode, optimizer budget, preload levels, loading downloads
// and queue length at the values they already hold.
void RumbalMapSetup::ResolverGama(int ramMB, KemuDeviceTier tier) {
  if (!autoQualityByDeviceTier) {
    effectiveSizePerUnit = sizePerDistanceUnit;
    effectiveSafetyMargin = safetyMargin;
    effectiveTextureRes = std::clamp(meshTextureResolution, 1024, 4096);
    effectiveUse2x = true;
    effectiveParentLevels = map_ ? map_->parentLevels : 2;
    effectiveAniso = tileAnisoLevel;
    effectiveMaxDownloads = 3;
    effectiveMsaa = 0;
    effectiveTileRes = std::clamp(resolucionTileGamaAlta, 256, 1024);
    effectiveMemCacheMB = 2;
    detectedTierInfo =
        "MANUAL: " + std::to_string(effectiveTextureRes) + "px, tiles " + std::to_string(effectiveTileRes) + "px";
    return;
  }
  const char* geometria = "BAJA";
  // Lower grades spread fewer pixels over a wider area. Before the aspect factor, each unit of
  // camera distance gives 2.0 * 1.35 = 2.7 units of mesh at ALTA and 2.4 * 1.5 = 3.6 at BAJA.
  if (ramMB >= 6000) {
    geometria = "ALTA";
    effectiveTextureRes = 4096, effectiveSizePerUnit = 2.0f, effectiveSafetyMargin = 1.35f;
  } else if (ramMB >= 3500) {
    geometria = "MEDIA";
    effectiveTextureRes = 3072, effectiveSizePerUnit = 2.2f, effectiveSafetyMargin = 1.4f;
  } else {
    effectiveTextureRes = 2048, effectiveSizePerUnit = 2.4f, effectiveSafetyMargin = 1.5f;
  }
  // The memory grade table, one row per device tier.
  struct GamaMemoria {
    const char* nombre;
    int tileRes, aniso;
    engine::AnisotropicFiltering modo;
    int cacheMB, descargas, msaa;
    float presupuestoMs;
  };
  const GamaMemoria gamas[] = {
      {"BAJA", resolucionTileGamaBaja, 16, engine::AnisotropicFiltering::Enable, 1, 2, 1, 4},
      {"MEDIA", resolucionTileGamaMedia, 16, engine::AnisotropicFiltering::Enable, 1, 2, 1, 6},
      {"ALTA", resolucionTileGamaAlta, std::clamp(tileAnisoLevel, 1, 16), engine::AnisotropicFiltering::ForceEnable, 2,
       3, 0, 8},
  };
  // The clamp keeps a tier value outside the table on its first or last row.
  const GamaMemoria& g = gamas[std::clamp(static_cast<int>(tier), 0, 2)];
  const char* memoria = g.nombre;
  // The floor is 512 here, against 256 in the manual branch, so a configured 256 comes out as 512.
  effectiveTileRes = std::clamp(g.tileRes, 512, 1024);
  effectiveParentLevels = 1;
  effectiveAniso = g.aniso;
  effectiveAnisoMode = g.modo;
  effectiveMemCacheMB = g.cacheMB;
  effectiveMaxDownloads = g.descargas;
  effectiveMsaa = g.msaa;
  effectivePresupuestoMs = g.presupuestoMs;
  effectiveNivelesPrecarga = 2;
  effectiveMaxDownloadsCarga = 8;
  effectiveColaTiles = 6;
  // Anything above 512 needs the larger download: a target of 768 still fetches 1024 px tiles.
  effectiveUse2x = effectiveTileRes > 512;
  const std::string textoMemoria =
      std::string(memoria) + ": tiles " + std::to_string(effectiveTileRes) + "px (descarga " +
      (effectiveUse2x ? "1024" : "512") + "), padres " + std::to_string(effectiveParentLevels) + ", aniso " +
      std::to_string(effectiveAniso) + "/" + engine::ToString(effectiveAnisoMode) + ", cache " +
      std::to_string(effectiveMemCacheMB * 33) + " tiles, descargas " + std::to_string(effectiveMaxDownloads) +
      " (carga " + std::to_string(effectiveMaxDownloadsCarga) + "), precarga " +
      std::to_string(effectiveNivelesPrecarga) + " niveles, cola " + std::to_string(effectiveColaTiles) + ", msaa " +
      (effectiveMsaa == 0 ? std::string("sin tocar") : std::to_string(effectiveMsaa));
  detectedTierInfo = std::string("geometria ") + geometria + " (RAM " + std::to_string(ramMB) + "MB) -> " +
                     std::to_string(effectiveTextureRes) + "px, area x" + Corto(effectiveSizePerUnit) + " | memoria " +
                     textoMemoria;
  engine::Log::Info("[MapSetup] Gama detectada: " + detectedTierInfo);
}

// Version 7 with 2x gives "7-1024". The size is in the key so that a switch between download sizes
// also empties the cache, even when the style version stays the same.
std::string RumbalMapSetup::ClaveCache(int version, bool use2x) {
  return std::to_string(version) + "-" + (use2x ? "1024" : "512");
}

bool RumbalMapSetup::CacheDesactualizada(int storedVersion, const std::string& storedKey, int version, bool use2x) {
  return storedVersion != version || storedKey != ClaveCache(version, use2x);
}

void RumbalMapSetup::VerificarVersionCache() {
  const int guardada = engine::Prefs::GetInt(CacheVersionPrefsKey, -1);
  const std::string clave = ClaveCache(mapStyleCacheVersion, effectiveUse2x);
  if (!CacheDesactualizada(guardada, engine::Prefs::GetString(CacheKeyPrefsKey), mapStyleCacheVersion, effectiveUse2x))
    return;
  if (auto* cache = cache_.get()) {
    const engine::TileStorageResult r = cache->ClearAll();
    if (!r.ok) {
      // Keep the old version stored so that the next start tries again:
      // storing it now would keep tiles of the old style for good.
      engine::Log::Warning("[MapSetup] No se pudo borrar el cache de tiles: " + r.error);
      return;
    }
    engine::Log::Info("[MapSetup] Cache de tiles borrado (version " + std::to_string(guardada) + " -> " +
                      std::to_string(mapStyleCacheVersion) + ").");
  }
  // Reached after a successful clear, or when the object has no tile cache. Both values are
  // written together because CacheDesactualizada compares both.
  engine::Prefs::SetInt(CacheVersionPrefsKey, mapStyleCacheVersion);
  engine::Prefs::SetString(CacheKeyPrefsKey, clave);
  engine::Prefs::Save();
}

std::string RumbalMapSetup::QuitarMarca2x(std::string url) {
  ReplaceAll(url, "@2x", "");
  return url;
}

std::string RumbalMapSetup::ConMarca2x(const std::string& url) {
  // A URL that already carries the mark, or uses the 512 path, is returned unchanged, so repeated
  // calls do not stack marks.
  if (url.find("@2x") != std::string::npos || url.find("/tiles/512/") != std::string::npos) return url;
  const std::size_t q = url.find('?');
  if (q == std::string::npos) return url + "@2x";
  // The mark belongs to the path and so goes before the query: "t/1?k=2" becomes "t/1@2x?k=2".
  return url.substr(0, q) + "@2x" + url.substr(q);
}

void RumbalMapSetup::AplicarGamaDeMemoria() {
  if (auto* view = map_.get()) {
    if (!effectiveUse2x && view->providerUrl.find("@2x") != std::string::npos)
      view->providerUrl = QuitarMarca2x(view->providerUrl);
    view->parentLevels = effectiveParentLevels;
  }
  // The loading limit applies from here, 8 in automatic mode against 2 or 3 for
  // effectiveMaxDownloads.
  engine::TileManager::SetMaxConcurrentDownloads(effectiveMaxDownloadsCarga);
  if (auto* cache = cache_.get()) cache->SetMemoryCacheSizeMB(effectiveMemCacheMB);
  KemuTileTextureOptimizer::Activar(effectiveTileRes, effectiveColaTiles, effectivePresupuestoMs);
  KemuTileTextureOptimizer::ModoCargaInicial = true;
  // Has to follow Activar, since Activo() decides who handles the textures: the tile set
  // compresses them itself only while the optimizer is not active.
  if (auto* tiles = tileSet_.get()) tiles->compressTextures = !KemuTileTextureOptimizer::Activo();
  engine::DeviceInfo* device = engine::Device::Current();
  // MSAA is only ever lowered: a device at 4 with an effective value of 1 goes to 1, while an
  // effective 0 skips the test and leaves the device's setting alone.
  if (device && effectiveMsaa > 0 && device->quality().antiAliasing > effectiveMsaa)
    device->quality().antiAliasing = effectiveMsaa;
}

void RumbalMapSetup::QuitarEdificiosProcedurales() {
  // The map package draws no procedural buildings; only a leftover child remains to remove.
  if (engine::Transform* child = transform().Find("Buildings")) {
    if (auto* e = engine::Engine::CurrentOrNull()) e->Destroy(&child->gameObject());
  }
}

// --- start -------------------------------------------------------------------------------

void RumbalMapSetup::Start() {
  if (auto* tiles = tileSet_.get()) tiles->drawingMode = engine::TileSetDrawingMode::Meshes;
  if (auto* orbit = orbit_.get()) {
    orbit->tilt = cameraTiltX;
    orbit->distance = cameraDistance;
    orbit->adjustToElevation = true;
    orbit->lockTilt = true;
    orbit->lockYaw = false;
  }
  if (auto* view = map_.get()) view->emptyTileColor = colorFondoMapa;
  if (fondoDeCamaraConColorDelMapa) {
    if (auto* cam = engine::Camera::main()) {
      cam->clearFlags = engine::CameraClearFlags::SolidColor;
      cam->backgroundColor = colorFondoMapa;
    }
  }
  if (auto* view = map_.get()) {
    if (effectiveUse2x && tileResolutionMultiplier > 1) view->providerUrl = ConMarca2x(view->providerUrl);
    if (auto* tiles = tileSet_.get()) {
      tiles->useMipmaps = useMipmaps;
      // Repeats the choice made in Awake with one more case: an optimizer that reports itself shut
      // down by failures hands compression back to the tile set.
      tiles->compressTextures = !KemuTileTextureOptimizer::Activo() || KemuTileTextureOptimizer::ApagadoPorFallos();
      engine::TextureSettings::SetAnisotropicFiltering(effectiveAnisoMode);
      // Dropping the earlier subscription first keeps a repeated Start from handling each texture
      // change twice.
      tiles->materialTextureChanged.Unsubscribe(samplingId_);
      samplingId_ = tiles->materialTextureChanged.Subscribe(
          [this](engine::MapTile* t, engine::Texture2D* m) { ApplyTileSampling(t, m); });
    }
  }
  QuitarEdificiosProcedurales();
  if (auto* input = input_.get()) {
    input->SetEnabled(false);  // until the map is ready
    input->allowUserControl = false;
    input->allowZoom = true;
    input->zoomInOnDoubleTap = false;
    input->OnValidateZoom = [this](engine::MapZoomSource s, float z) { return OnValidateZoomGesture(s, z); };
  }
  engine::TileManager::SetMaxConcurrentDownloads(effectiveMaxDownloadsCarga);
  // Sizes the mesh from the effective values, so it depends on ResolverGama having run in Awake.
  AplicarCobertura();
  const engine::DeviceInfo& device = engine::Device::Get();
  lastScreenWidth_ = device.screenWidth();
  lastScreenHeight_ = device.screenHeight();
  engine::Log::Info("[MapSetup] Pantalla " + std::to_string(lastScreenWidth_) + "x" +
                    std::to_string(lastScreenHeight_) + ".");
  IniciarTiempoDeEjecucion();
}

RumbalMapSetup::Cobertura RumbalMapSetup::CalcularCobertura(float aspect, float distance, float sizePerUnit,
                                                            float margin, int textureRes) {
  // A zero, negative or NaN aspect counts as square. f is the longer side over the shorter, so
  // portrait and landscape get the same mesh. For aspect 0.5, distance 140, size 2.0 and margin
  // 1.35, f is 2 and the side is 140 * 2 * 2 * 1.35 = 756 units, inside the 400 to 8000 limits.
  const float a = aspect > 0 ? aspect : 1.0f;
  const float f = std::clamp(std::max(a, 1.0f / a), 1.0f, 2.5f);
  return {std::clamp(distance * sizePerUnit * f * margin, 400.0f, 8000.0f), std::clamp(textureRes, 1024, 4096)};
}

void RumbalMapSetup::AplicarCobertura() {
  auto* tiles = tileSet_.get();
  if (!tiles) return;
  float aspect = 0;
  if (auto* cam = engine::Camera::main()) aspect = cam->aspect();
  // Written as a negation so that a NaN aspect falls back to the screen size too, just like the 0
  // left when there is no main camera.
  if (!(aspect > 0)) {
    const engine::DeviceInfo& device = engine::Device::Get();
    aspect = device.screenHeight() > 0
                 ? static_cast<float>(device.screenWidth()) / static_cast<float>(device.screenHeight())
                 : 1.0f;
  }
  const Cobertura c =
      CalcularCobertura(aspect, cameraDistance, effectiveSizePerUnit, effectiveSafetyMargin, effectiveTextureRes);
  tiles->Resize(c.texturePx, c.texturePx, c.sizeUnits, c.sizeUnits);
}

double RumbalMapSetup::UnidadesPorMetroDeReferencia(double lat) const {
  const auto* tiles = tileSet_.get();
  if (!tiles) return 0;
  // Reads the tile set's current size, so the result is right for the final mesh only after
  // AplicarCobertura has resized it. maxZoom is the reference zoom, and longitude 0 serves because
  // UnitsPerMeter is asked by latitude alone. The 0 returned without a tile set is a value
  // MapZoomScaleReference::Configure ignores.
  const engine::TileSetProjection p({0, lat}, maxZoom, tiles->textureWidth(), tiles->textureHeight(), tiles->sizeX(),
                                    tiles->sizeZ());
  return p.UnitsPerMeter(lat);
}

void RumbalMapSetup::ApplyTileSampling(engine::MapTile* tile, engine::Texture2D* material) {
  auto apply = [&](engine::Texture2D* t) {
    if (!t) return;
    t->filterMode = tileFilterMode;
    t->anisoLevel = effectiveAniso;
  };
  // The tile's own texture and the one passed with the event can differ, and either may be null,
  // so both go through the same null-checked step.
  if (tile) apply(tile->texture().get());
  apply(material);
}

bool RumbalMapSetup::OnValidateZoomGesture(engine::MapZoomSource, float newZoom) {
  // The dialogue camera holds the zoom for the close-up; a pinch would only fight it.
  if (const auto* director = DialogueCameraDirector::Instance(); director && director->ZoomBloqueadoPorDialogo())
    return false;
  if (newZoom >= minZoom && newZoom <= maxZoom) return true;
  // A gesture past a limit is refused, yet the view is moved to that limit so it does not stop
  // short. With limits 19 and 20, a view at 19.8 asked for 20.3 is set to 20 and the gesture gets
  // false. The small tolerance avoids setting the same zoom again while the pinch goes on.
  if (auto* view = map_.get()) {
    const float limite = std::clamp(newZoom, minZoom, maxZoom);
    if (std::fabs(view->zoom() - limite) > 1e-4f) view->SetZoom(limite);
  }
  return false;
}

void RumbalMapSetup::OnDestroy() {
  TerminarTiempoDeEjecucion();
  // Both callbacks captured `this`; left in place, a tile set or input controller that outlives
  // this component would call into a destroyed object.
  if (auto* tiles = tileSet_.get()) tiles->materialTextureChanged.Unsubscribe(samplingId_);
  if (auto* input = input_.get()) input->OnValidateZoom = nullptr;
}

}  // namespace kemu
