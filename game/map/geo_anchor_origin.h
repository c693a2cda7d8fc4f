#pragma once
// The first real GPS fix of the run: the local origin of relatively placed
// buildings and of the route graph's metric frame. Set once per run and never
// moved; it survives scene changes. Fallback positions never set it.

namespace kemu {

struct GeoAnchorOrigin {
  static inline double OriginLat = 0;  // degrees
  static inline double OriginLon = 0;  // degrees
  static inline bool HasOrigin = false;

  // Stores (lat, lon) when no origin is set yet; otherwise does nothing.
  static void LatchIfNeeded(double lat, double lon);

  // Start hook of the subsystem-registration wave: a run starts without an
  // origin (each fresh engine in tests is a new run).
  static void ResetForNewRun();
};

}  // namespace kemu
