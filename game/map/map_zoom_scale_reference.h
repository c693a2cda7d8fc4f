#pragma once
// World units per real metre at which author-sized objects (the avatar, host
// characters, billboards, the banner plane, the route marker) keep the size
// they were modelled at. Our map's value comes from its mesh: the map set-up
// derives it at the reference zoom (RumbalMapSetup::UnidadesPorMetroDeReferencia)
// once the mesh is sized, so models keep their size on every device grade.

namespace kemu {

class MapZoomScaleReference {
 public:
  // Used while nothing was configured: zoom 20 on the map the models were authored on.
  static constexpr float DefaultUnitsPerMeter = 1.41f;

  // Stores the value when it is above 0 (and finite); ignores it otherwise.
  static void Configure(float unitsPerMeter);
  // The configured value, or DefaultUnitsPerMeter; never negative.
  static float ReferenceUnitsPerMeter();
  static bool IsConfigured() { return configured > 0; }

  // Start hook (subsystem registration): nothing configured.
  static void ResetStatics() { configured = -1; }

 private:
  inline static float configured = -1;
};

}  // namespace kemu
