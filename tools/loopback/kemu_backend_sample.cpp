#include "tools/loopback/kemu_backend_sample.h"

#include <array>

namespace kemu::loopback {

std::span<const SampleBuilding> SampleBuildings() {
  // resources/KeMuRoutes/Edificios: the first three carry idEdificioBackend;
  // fuerte_antoine has none and is found by its nombreEnBackend.
  static constexpr std::array kBuildings{
      SampleBuilding{1, "Palacio del Príncipe"},
      SampleBuilding{2, "Catedral de Mónaco"},
      SampleBuilding{3, "Museo Oceanográfico"},
      SampleBuilding{4, "Fort Antoine"},
  };
  return kBuildings;
}

int SeedSample(KemuBackendModel& model, const std::string& password) {
  for (const SampleBuilding& building : SampleBuildings()) model.AddBuilding(building.nombre, building.idEdificio);
  return model.AddPlayer({.nombre = kSampleNombre, .email = kSampleEmail, .password = password});
}

}  // namespace kemu::loopback
