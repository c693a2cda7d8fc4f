#include "game/map/geo_billboard_instance.h"

namespace kemu {

void GeoBillboardInstance::PlaceAt(engine::Vector3) {}
void GeoBillboardInstance::Retraer() {}
void GeoBillboardInstance::Update() {}

}  // namespace kemu
