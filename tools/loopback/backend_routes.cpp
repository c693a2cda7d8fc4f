/*
 * Holds the fixed table that ties each method and path to its handler and says whether a token is
 * needed. Some paths appear twice with different methods, so a lookup has to match both. Handlers
 * that dereference call.bearer without a null check rely on their row being marked true.
 */
#include "tools/loopback/backend_routes.h"

#include <array>

namespace kemu::loopback {

std::span<const BackendRoute> BackendRoutes() {
  // Static storage is required, since the returned span only points at the array.
  static constexpr std::array kRoutes{
      BackendRoute{"POST", "/auth/login", false, Login},
      BackendRoute{"POST", "/auth/registro", false, Registro},
      BackendRoute{"POST", "/auth/recuperar", false, RecuperarPassword},
      BackendRoute{"POST", "/auth/tutor/reenviar", false, ReenviarTutor},
      BackendRoute{"POST", "/auth/verificar-pin", true, VerificarPin},
      BackendRoute{"DELETE", "/auth/mi-cuenta", true, EliminarMiCuenta},
      BackendRoute{"PUT", "/auth/mi-cuenta", true, ActualizarMiPerfil},
      BackendRoute{"GET", "/auth/tutor/estado", true, EstadoTutor},
      BackendRoute{"PUT", "/auth/tutor", true, ActualizarTutor},
      BackendRoute{"GET", "/rutas", true, ObtenerRutas},
      BackendRoute{"GET", "/edificios", true, ObtenerEdificios},
      BackendRoute{"PUT", "/progreso-minijuego", true, GuardarProgresoMinijuego},
      BackendRoute{"GET", "/progreso-minijuego", true, ObtenerPuntajeAcumulado},
  };
  return kRoutes;
}

}  // namespace kemu::loopback
