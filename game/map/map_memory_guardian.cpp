#include "game/map/map_memory_guardian.h"

namespace kemu {

const char* MapMemoryGuardian::Nombre(Pressure p) {
  switch (p) {
    case Pressure::Soft:
      return "Soft";
    case Pressure::Hard:
      return "Hard";
    case Pressure::None:
      break;
  }
  return "None";
}

MapMemoryGuardian::Pressure MapMemoryGuardian::Current() { return Pressure::None; }
MapMemoryGuardian* MapMemoryGuardian::Instance() { return nullptr; }
void MapMemoryGuardian::Bootstrap() {}
void MapMemoryGuardian::PurgeTiles(bool, bool, bool) {}
bool MapMemoryGuardian::TomarDescargas(int) { return false; }
std::string MapMemoryGuardian::Snapshot() const { return {}; }
void MapMemoryGuardian::ResetStatics() {}
void MapMemoryGuardian::Awake() {}
void MapMemoryGuardian::Update() {}
void MapMemoryGuardian::OnDestroy() {}
void MapMemoryGuardian::TryBindMap() {}
MapMemoryGuardian::Pressure MapMemoryGuardian::Measure() const { return Pressure::None; }
void MapMemoryGuardian::ApplyPressure(Pressure, bool) {}
void MapMemoryGuardian::Escalar() {}
void MapMemoryGuardian::Restore() {}
void MapMemoryGuardian::Breadcrumb() {}
bool MapMemoryGuardian::Interacting() const { return false; }
void MapMemoryGuardian::OnLowMemory() {}
void MapMemoryGuardian::OnApplicationPause(bool) {}

}  // namespace kemu
