// What the guardian reports: the one-line memory snapshot, the "MEM"
// breadcrumb, and the live figures of the diagnostics overlay.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/base/allocator_counters.h"
#include "engine/render/texture_memory.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_diagnostico_pantalla.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_memory_guardian.h"
#include "game/map/rumbal_map_setup.h"

namespace kemu {
namespace {

constexpr std::int64_t kBytesPerMB = 1048576;

// Integer division drops the remainder, so 1,572,864 bytes (1.5 MB) reads as 1 and anything under
// one megabyte as 0.
long long WholeMB(std::int64_t bytes) { return static_cast<long long>(bytes / kBytesPerMB); }

// A failed memory sample shows as "n/a", so its figures can't be mistaken for real readings of
// zero.
std::string Figura(bool valid, std::int64_t mb) { return valid ? std::to_string(mb) : std::string("n/a"); }

struct MapFigures {
  std::string tiles = "-1", pending = "-1", zoom = "-1";
};

// -1 for each figure without a map, or when reading the map fails.
MapFigures ReadMap(const engine::MapView* map) {
  MapFigures f;
  if (!map) return f;
  try {
    // The three texts are built in locals and assigned together, so a throw halfway can't leave
    // one figure read and the others at -1.
    const std::string tiles = std::to_string(map->tileManager().tiles().size());
    const std::string pending = std::to_string(RumbalMapSetup::ContarTilesPendientes(map));
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%.1f", static_cast<double>(map->zoom()));
    f = {tiles, pending, zoom};
  } catch (const std::exception&) {
    f = {};
  }
  return f;
}

std::string TileText() {
  using Optimizer = KemuTileTextureOptimizer;
  std::string s = std::to_string(Optimizer::ResolucionObjetivo());
  // The arrow appears only while a pressure cap above zero is set: a target of 1024 with a cap of
  // 512 gives "1024->512px", without a cap "1024px".
  if (Optimizer::TopePorPresion > 0) s += "->" + std::to_string(Optimizer::TopePorPresion);
  return s + "px";
}

}  // namespace

std::string MapMemoryGuardian::Snapshot() const {
  // One sample supplies pss, avail and thr, so the three belong to the same moment and turn to
  // "n/a" together. The alloc and gfx figures come from the engine's own counters and are printed
  // even when the sample is invalid.
  const KemuDeviceMemory::MemSample m = KemuDeviceMemory::Sample();
  const MapFigures f = ReadMap(map_.get());
  return "pss=" + Figura(m.valid, m.pssMB) + "MB avail=" + Figura(m.valid, m.availMB) +
         "MB thr=" + Figura(m.valid, m.thresholdMB) +
         "MB alloc=" + std::to_string(WholeMB(engine::ReadAllocatorCounters().allocatedBytes)) +
         "MB gfx=" + std::to_string(WholeMB(engine::TextureMemory::LiveBytes())) + "MB tiles=" + f.tiles +
         " dl=" + f.pending + " zoom=" + f.zoom + " tier=" + KemuDeviceTierName(KemuDeviceMemory::Tier()) +
         " pres=" + Nombre(Current()) + " recorte=" + std::to_string(nivelRecorte_) + " tile=" + TileText();
}

void MapMemoryGuardian::Breadcrumb() { KemuDeviceMemory::Log("MEM " + Snapshot()); }

// Static readers only: the overlay outlives the guardian's object.
void MapMemoryGuardian::ConectarDiagnostico() {
  auto& f = KemuDiagnosticoPantalla::fuentes();
  const auto allocated = [] { return WholeMB(engine::ReadAllocatorCounters().allocatedBytes); };
  // Both fields get the same reader, so these two overlay figures move together.
  f.motorTotalMB = allocated;
  f.heapUsadoMB = allocated;
  f.heapReservadoMB = [] { return WholeMB(engine::ReadAllocatorCounters().reservedBytes); };
  f.gpuMB = [] { return WholeMB(engine::TextureMemory::LiveBytes()); };
  f.presion = [] { return std::string(Nombre(Current())); };
}

}  // namespace kemu
