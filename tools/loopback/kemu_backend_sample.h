#pragma once
// What kemu-backend serves out of the box: one sample account and the
// buildings of the shipped old-town route, listed as the game's building
// files expect them (by their backend id, or by the name the game resolves
// them with when a file has no id).

#include <span>
#include <string>

#include "tools/loopback/kemu_backend_model.h"

namespace kemu::loopback {

inline constexpr const char* kSampleEmail = "muestra@kemu.test";
inline constexpr const char* kSampleNombre = "Muestra";

struct SampleBuilding {
  int idEdificio = 0;
  const char* nombre = "";
};

std::span<const SampleBuilding> SampleBuildings();

// Seeds the sample account (an adult without guardian, with `password`) and
// the sample buildings; returns the account's idJugador.
int SeedSample(KemuBackendModel& model, const std::string& password);

}  // namespace kemu::loopback
