/*
 * Shrinks or compresses the textures of map tiles as they load, spreading the work over frames.
 * AlCargarTile appends to cola_, the runner's LateUpdate drains it through PasadaDeCola, and
 * ProcesarUno either compresses a texture in place or has Procesar build a replacement for the
 * tile. Queue, settings and counters are shared by the whole class rather than held by the runner.
 * Activar hooks the tile event and Desactivar unhooks it and empties the queue; a run of failures
 * does the latter by itself, and then Activar stays without effect on the hook until
 * ReiniciarEstaticos.
 */
#include "game/map/kemu_tile_texture_optimizer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "engine/base/log.h"
#include "engine/mapview/map_input_access.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_manager.h"
#include "engine/render/texture_render_target.h"
#include "engine/render/texture_settings.h"
#include "engine/scene/engine.h"

namespace kemu {

using engine::Texture2D;
using engine::TextureFormat;

namespace {

// Suffix on the names of textures already handled; AlCargarTile uses it to keep them out of the
// queue.
constexpr const char* kMarca = "#kemu";
constexpr int kFallosParaApagar = 8;

bool TerminaEnMarca(const std::string& name) {
  return name.size() >= std::strlen(kMarca) &&
         name.compare(name.size() - std::strlen(kMarca), std::string::npos, kMarca) == 0;
}

std::string Uno(double v) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << v;
  return s.str();
}

}  // namespace

// --- runner ------------------------------------------------------------------------

void KemuTileTextureOptimizerRunner::LateUpdate() {
  KemuTileTextureOptimizer::PasadaDeCola(KemuTileTextureOptimizer::presupuestoMs_, false);
}

void KemuTileTextureOptimizerRunner::OnDestroy() {
  // Only the current runner may empty the shared queue; one that has been replaced leaves it
  // alone.
  if (KemuTileTextureOptimizer::runner_.get() != this) return;
  KemuTileTextureOptimizer::runner_.Reset();
  KemuTileTextureOptimizer::cola_.clear();
}

// --- activation ----------------------------------------------------------------------

void KemuTileTextureOptimizer::CrearRunner() {
  if (runner_) return;
  auto* engine = engine::Engine::CurrentOrNull();
  if (!engine) return;
  auto* obj = engine->CreateObject("KemuTileTextureOptimizer");
  runner_.Reset(obj->AddComponent<KemuTileTextureOptimizerRunner>());
}

void KemuTileTextureOptimizer::Activar(int resolucion, int maxPendientes, float presupuestoMs) {
  // Rounds down to a multiple of 4 and caps at 1024: 515 becomes 512 and 2000 becomes 1024.
  // Anything under 260 is raised or lowered to 256.
  int r = std::min(1024, resolucion / 4 * 4);
  if (resolucion < 260) r = 256;
  resolucionObjetivo_ = r;
  MaxPendientes = std::clamp(maxPendientes, 1, 32);
  presupuestoMs_ = std::clamp(presupuestoMs, 1.0f, 33.0f);
  // A switch-off after repeated failures holds until the process restarts:
  // hooking again in the next map scene would only fail the same way.
  if (apagadoPorFallos_) return;
  CrearRunner();
  // A repeated call only refreshes the settings above; a second subscription would queue each tile
  // twice.
  if (activo_) return;
  suscripcion_ = engine::TileManager::tileLoaded().Subscribe([](engine::MapTile& t) { AlCargarTile(t); });
  activo_ = true;
}

void KemuTileTextureOptimizer::Desactivar() {
  if (suscripcion_) engine::TileManager::tileLoaded().Unsubscribe(suscripcion_);
  suscripcion_ = 0;
  activo_ = false;
  cola_.clear();
}

void KemuTileTextureOptimizer::ReiniciarEstaticos() {
  // Needs suscripcion_ intact to unhook, and leaves the queue empty before the counters are
  // cleared. Clearing apagadoPorFallos_ below is what lets Activar hook again after an automatic
  // switch-off.
  Desactivar();
  TopePorPresion = 0;
  MaxPendientes = 6;
  ModoCargaInicial = false;
  presupuestoMs_ = 6;
  procesados_ = fallidos_ = rutaEnSitio_ = rutaRapida_ = rutaLenta_ = 0;
  msBucle_ = msMipmaps_ = msCompresion_ = msSoltar_ = 0;
  saltados_ = maxCola_ = 0;
  formatoOrigen_.clear();
  fallosSeguidos_ = 0;
  apagadoPorFallos_ = false;
  msTotal_ = 0;
  runner_.Reset();
  redibujarPendiente_ = false;
  cronometro_ = nullptr;
}

void KemuTileTextureOptimizer::SetCronometro(Cronometro cronometro) { cronometro_ = std::move(cronometro); }

double KemuTileTextureOptimizer::AhoraMs() {
  // An injected clock replaces the real one for budgets and timings alike. The default is
  // monotonic, so a change of the system time cannot distort an interval.
  if (cronometro_) return cronometro_();
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool KemuTileTextureOptimizer::DedosAbajo() {
  const engine::MapRawInput raw = engine::MapInputAccess::Raw();
  return !raw.touches.empty() || raw.mouseLeftHeld;
}

// --- queue -----------------------------------------------------------------------------

void KemuTileTextureOptimizer::AlCargarTile(engine::MapTile& tile) {
  const auto& tex = tile.texture();
  if (!tile.isMapTile() || !tex || TerminaEnMarca(tex->name())) return;
  // Only the first queued texture is described; Resumen reports it as the source format.
  if (formatoOrigen_.empty()) {
    formatoOrigen_ = std::to_string(tex->width()) + "x" + std::to_string(tex->height()) + " " +
                     engine::ToString(tex->format()) + (tex->isReadable() ? " legible" : " no-legible") +
                     " mips=" + std::to_string(tex->mipCount());
  }
  // Both pointers are weak, so waiting in the queue does not keep a discarded tile or texture in
  // memory.
  cola_.push_back({tile.weak_from_this(), tex});
  maxCola_ = std::max(maxCola_, static_cast<int>(cola_.size()));
  // Without a runner no LateUpdate would drain the queue, so the tile is handled now. The finger
  // rule in PasadaDeCola still applies and can leave up to MaxPendientes entries waiting.
  if (!runner_) PasadaDeCola(0, true);
}

void KemuTileTextureOptimizer::VaciarCola() { PasadaDeCola(0, true); }

// Works from the oldest entry on. Above MaxPendientes entries, neither a finger nor the budget
// stops it, which bounds the backlog. With MaxPendientes 6, nine entries and a finger down, three
// are processed and six wait for a later pass.
void KemuTileTextureOptimizer::PasadaDeCola(double presupuestoMs, bool sinPresupuesto) {
  if (cola_.empty()) return;
  const bool dedos = DedosAbajo();
  const bool ilimitado = sinPresupuesto || ModoCargaInicial;
  const double inicio = AhoraMs();
  int hechos = 0;
  while (!cola_.empty()) {
    if (static_cast<int>(cola_.size()) <= MaxPendientes) {
      if (dedos) break;
      // The budget is tested only after one tile is done, so a pass without fingers down always
      // advances, even if a single tile costs more than the budget.
      if (!ilimitado && hechos > 0 && AhoraMs() - inicio >= presupuestoMs) break;
    }
    // Copied and popped before processing, because a failure in ProcesarUno can call Desactivar,
    // which clears cola_ during this loop.
    const Pendiente p = cola_.front();
    cola_.pop_front();
    ProcesarUno(p);
    ++hechos;
  }
  // The flag stays set when there is no engine or map view, so a later pass that has tiles to
  // process tries the redraw again.
  if (!redibujarPendiente_) return;
  auto* engine = engine::Engine::CurrentOrNull();
  if (auto* view = engine ? engine->FindObjectOfType<engine::MapView>() : nullptr) {
    redibujarPendiente_ = false;
    view->Redraw();
  }
}

// --- one tile ------------------------------------------------------------------------------

void KemuTileTextureOptimizer::ProcesarUno(const Pendiente& p) {
  const auto tile = p.tile.lock();
  const auto src = p.src.lock();
  // While it waited, the tile may have been released, reloaded or given another texture. Such
  // entries count as skipped, not as failures, and do not touch the failure streak.
  if (!tile || !src || src->destroyed() || tile->texture() != src || tile->status() != engine::TileStatus::Loaded) {
    ++saltados_;
    return;
  }
  int side = resolucionObjetivo_;
  // A cap below 1 means no cap. With a target of 512, a cap of 256 and a 512 source, side becomes
  // 256; the source width then limits it so that a tile is never enlarged.
  if (TopePorPresion >= 1 && TopePorPresion < side) side = TopePorPresion;
  side = std::min(side, src->width());
  const double inicio = AhoraMs();
  const bool encoger = side < src->width();
  const bool reempaquetar =
      src->isReadable() && (src->format() == TextureFormat::RGBA32 || src->format() == TextureFormat::ARGB32 ||
                            src->format() == TextureFormat::BGRA32);
  // The order matters: CompresionEnSitio modifies the texture, so it runs only when no resize or
  // repack is needed. Readable four-channel textures are rebuilt so that Procesar drops their
  // alpha before compressing. If compression in place fails, the tile also goes through Procesar.
  if (encoger || reempaquetar || !CompresionEnSitio(*src)) {
    ResultadoProceso r = Procesar(*src, side, true, true);
    if (r.texture) {
      r.texture->SetName(src->name() + kMarca);
      // The tile gets the new texture before the old one is destroyed, so it never points at a
      // destroyed one.
      tile->SetTexture(r.texture);
      src->Destroy();
      // Counted by whether the size changed, not by the branch Procesar took: a repack at equal
      // size is rutaRapida_ even if it went through the render target.
      ++(encoger ? rutaLenta_ : rutaRapida_);
      redibujarPendiente_ = true;
      ContarExito(inicio);
    } else {
      (void)src->Compress(false);  // keep at least the memory of a compressed tile
      if (src->isReadable()) src->Apply(false, true);
      ContarFallo(r.error);
    }
    return;
  }
  // Marked before the upload, so a texture whose upload fails is not queued again either.
  if (!TerminaEnMarca(src->name())) src->SetName(src->name() + kMarca);
  if (!src->Apply(false, true)) {
    ContarFallo("the tile texture '" + src->name() + "' could not be uploaded: it was no longer readable");
    return;
  }
  ++rutaEnSitio_;
  ContarExito(inicio);
}

// inicioMs is taken after the skip checks, so msTotal_ holds neither time spent in the queue nor
// skipped or failed tiles. One success ends the failure streak.
void KemuTileTextureOptimizer::ContarExito(double inicioMs) {
  ++procesados_;
  fallosSeguidos_ = 0;
  msTotal_ += AhoraMs() - inicioMs;
}

void KemuTileTextureOptimizer::ContarFallo(const std::string& error) {
  ++fallidos_;
  ++fallosSeguidos_;
  // Logs failures 1 to 5, then 50, 100 and so on, so a lasting fault does not flood the log.
  if (fallidos_ < 6 || fallidos_ % 50 == 0)
    engine::Log::Warning("[KemuTileTextureOptimizer] fallo al optimizar (" + std::to_string(fallidos_) + " en total, " +
                         std::to_string(fallosSeguidos_) + " seguidos): " + error);
  // Only consecutive failures count: seven, a success and seven more leave the optimizer on.
  if (apagadoPorFallos_ || fallosSeguidos_ < kFallosParaApagar) return;
  apagadoPorFallos_ = true;
  const int seguidos = fallosSeguidos_;
  Desactivar();
  engine::Log::Error("[KemuTileTextureOptimizer] APAGADO AUTOMATICO tras " + std::to_string(seguidos) +
                     " fallos seguidos. Desde ahora el paquete del mapa comprime los tiles por su cuenta.");
}

// Returns true only if the texture ends up compressed. Compress can succeed and still leave an
// uncompressed format; that returns false as well, and ProcesarUno falls back to Procesar. A
// texture that arrives compressed is left as it is.
bool KemuTileTextureOptimizer::CompresionEnSitio(Texture2D& texture) {
  if (!EsComprimida(texture.format())) {
    const TextureFormat antes = texture.format();
    const engine::TextureResult r = texture.Compress(false);
    if (!r.ok) {
      if (fallidos_ <= 2)
        engine::Log::Warning(std::string("[KemuTileTextureOptimizer] Compress en sitio lanzo excepcion (") +
                             engine::ToString(antes) + "): " + r.error);
      return false;
    }
    const bool comprimida = EsComprimida(texture.format());
    if (!formatoReportado_) {
      formatoReportado_ = true;
      engine::Log::Info(std::string("[KemuTileTextureOptimizer] Formato de tile tras Compress: ") +
                        engine::ToString(texture.format()) + " " + std::to_string(texture.width()) + "x" +
                        std::to_string(texture.height()) + " mips=" + std::to_string(texture.mipCount()) +
                        " comprimida=" + (comprimida ? "True" : "False") +
                        " plataforma=" + engine::TextureSettings::platformName());
    }
    return comprimida;
  }
  return true;
}

// --- rules ---------------------------------------------------------------------------------

bool KemuTileTextureOptimizer::EsComprimida(TextureFormat format) { return engine::IsCompressedFormat(format); }

// Counts the levels whose side stays a multiple of 4. 256 halves down to 4 and gives 7 levels; 24
// gives 2, as 12 cannot be halved again; 260 gives 1, as 130 is not a multiple of 4.
int KemuTileTextureOptimizer::NivelesDeMip(int side) {
  if (side < 4 || side % 4 != 0) return 1;
  int niveles = 1;
  while (side >= 8 && side % 8 == 0) {
    side /= 2;
    ++niveles;
  }
  return niveles;
}

// Fills orden with the byte offsets of red, green and blue within a source pixel. In ARGB32 alpha
// comes first, so red is at 1. For other formats it returns false and leaves orden unwritten.
bool KemuTileTextureOptimizer::OrdenDeCanales(TextureFormat format, int (&orden)[3]) {
  switch (format) {
    case TextureFormat::RGB24:
    case TextureFormat::RGBA32:
      orden[0] = 0;
      orden[1] = 1;
      orden[2] = 2;
      return true;
    case TextureFormat::ARGB32:
      orden[0] = 1;
      orden[1] = 2;
      orden[2] = 3;
      return true;
    case TextureFormat::BGRA32:
      orden[0] = 2;
      orden[1] = 1;
      orden[2] = 0;
      return true;
    default:
      return false;
  }
}

// Builds a square RGB24 copy of the source without modifying it. A readable, uncompressed source
// of exactly the target size is copied on the CPU; others are drawn into a render target and read
// back. On failure the new texture is destroyed and the result carries a null texture and the
// reason, so the caller still has its source.
KemuTileTextureOptimizer::ResultadoProceso KemuTileTextureOptimizer::Procesar(const Texture2D& source, int side,
                                                                              bool free, bool compress) {
  // A source 258 wide becomes 256, no longer matches its own size and so takes the render target
  // route.
  const int s = std::max(4, side / 4 * 4);
  auto dst = std::make_shared<Texture2D>(s, s, TextureFormat::RGB24, NivelesDeMip(s));
  auto fallar = [&](std::string why) {
    dst->Destroy();
    return ResultadoProceso{nullptr, std::move(why)};
  };
  int orden[3];
  // OrdenDeCanales comes last, so rapido being true guarantees that orden has been filled.
  const bool rapido = source.isReadable() && source.width() == s && source.height() == s &&
                      !EsComprimida(source.format()) && OrdenDeCanales(source.format(), orden);
  if (rapido) {
    const double t0 = AhoraMs();
    const auto in = source.GetPixelData(0);
    auto out = dst->MutablePixelData(0);
    const std::size_t texels = static_cast<std::size_t>(s) * static_cast<std::size_t>(s);
    // RGB24 already has the destination's three-byte layout; the loop below steps four bytes in
    // and three out.
    if (source.format() == TextureFormat::RGB24) {
      std::memcpy(out.data(), in.data(), texels * 3);
    } else {
      for (std::size_t i = 0; i < texels; ++i) {
        const std::uint8_t* px = in.data() + i * 4;
        out[i * 3] = px[orden[0]];
        out[i * 3 + 1] = px[orden[1]];
        out[i * 3 + 2] = px[orden[2]];
      }
    }
    msBucle_ += AhoraMs() - t0;
  } else {
    // The active render target is global state, so it is saved here and restored before the
    // temporary is released, whether or not the copy worked.
    const auto previo = engine::RenderTexture::active();
    auto rt = engine::RenderTexture::GetTemporary(s, s, true);
    if (!rt) return fallar("no temporary render target of " + std::to_string(s) + " pixels");
    rt->filterMode = engine::FilterMode::Bilinear;
    engine::TextureResult r = engine::Blit(source, *rt);
    if (r.ok) {
      engine::RenderTexture::SetActive(rt);
      r = engine::ReadPixels(*dst, 0, 0, s, s, 0, 0);
    }
    engine::RenderTexture::SetActive(previo);
    engine::RenderTexture::ReleaseTemporary(rt);
    if (!r.ok) return fallar(r.error);
  }
  // Clamping keeps filtering at a tile's border from blending in texels of the opposite edge.
  dst->wrapMode = engine::TextureWrapMode::Clamp;
  dst->filterMode = source.filterMode;
  dst->anisoLevel = source.anisoLevel;
  double t = AhoraMs();
  // Both routes write only level 0, so the smaller levels must be made before Compress runs.
  dst->Apply(true, false);
  if (rapido) msMipmaps_ += AhoraMs() - t;
  if (compress) {
    t = AhoraMs();
    const engine::TextureResult r = dst->Compress(false);
    msCompresion_ += AhoraMs() - t;
    if (!r.ok) return fallar(r.error);
  }
  if (free) {
    t = AhoraMs();
    const bool ok = dst->Apply(false, true);
    msSoltar_ += AhoraMs() - t;
    if (!ok) return fallar("the new tile texture could not be uploaded");
  }
  return {dst, {}};
}

std::string KemuTileTextureOptimizer::Resumen() {
  std::string s = "tiles ok=" + std::to_string(procesados_) + " (sitio " + std::to_string(rutaEnSitio_) + " / rapida " +
                  std::to_string(rutaRapida_) + " / LENTA " + std::to_string(rutaLenta_) +
                  ") fallidos=" + std::to_string(fallidos_) + " saltados=" + std::to_string(saltados_) +
                  " cola=" + std::to_string(cola_.size()) + " maxCola=" + std::to_string(maxCola_) +
                  " ms/tile=" + Uno(MsPromedio());
  if (apagadoPorFallos_) s += " [APAGADO]";
  s += " origen=" + (formatoOrigen_.empty() ? std::string("?") : formatoOrigen_);
  if (procesados_ > 0) {
    // The divisor includes tiles compressed in place, which add nothing to these sums, so the
    // stages need not add up to the ms/tile figure.
    const double n = procesados_;
    s += " | POR ETAPA ms/tile: bucle=" + Uno(msBucle_ / n) + " mips=" + Uno(msMipmaps_ / n) +
         " compresion=" + Uno(msCompresion_ / n) + " soltar=" + Uno(msSoltar_ / n);
  }
  return s;
}

}  // namespace kemu
