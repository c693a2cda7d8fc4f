#include "game/map/nubaro_espacio_personal.h"

namespace kemu {

NubaroEspacioPersonal* NubaroEspacioPersonal::Instance() { return nullptr; }
void NubaroEspacioPersonal::Aplicar() {}
bool NubaroEspacioPersonal::Preparar() { return false; }
void NubaroEspacioPersonal::Soltar() {}
void NubaroEspacioPersonal::Revisar(const engine::Transform*, bool) {}
void NubaroEspacioPersonal::MedirNubaro() {}
void NubaroEspacioPersonal::RecolectarObstaculos() {}
bool NubaroEspacioPersonal::Libre(engine::Vector3, float) const { return true; }
bool NubaroEspacioPersonal::EnLineaDeVista(engine::Vector3, const engine::Transform*) const { return false; }
float NubaroEspacioPersonal::RadioDe(const engine::Transform*) const { return radioNubaro; }
void NubaroEspacioPersonal::AgregarCajas(const engine::Transform&) {}
void NubaroEspacioPersonal::Awake() {}
void NubaroEspacioPersonal::OnEnable() {}
void NubaroEspacioPersonal::OnDisable() {}
void NubaroEspacioPersonal::OnDestroy() {}

}  // namespace kemu
