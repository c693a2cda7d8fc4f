/*
 * Turns a finished exchange into flags, a failure kind and log texts, without side effects of its
 * own. LeerResultadoOrs settles success first and leaves the kind of a failure to
 * ClasificarFalloOrs; both share one test for refused keys.
 */
#include "game/routes/ors_outcome.h"

namespace kemu {
namespace {

bool ClaveRechazada(int status) { return status == 401 || status == 403 || status == 429; }

}  // namespace

RouteFailureKind ClasificarFalloOrs(const OrsHttpResult& r) {
  // An HTTP status outranks the transport outcome. A 2xx with an empty body also lands here and
  // becomes Servidor.
  if (r.answered()) return ClaveRechazada(r.status) ? RouteFailureKind::Cuota : RouteFailureKind::Servidor;
  // Cancelled counts as a timeout because OrsExchange::Poll cancels the exchange when it gives up
  // waiting.
  if (r.outcome == engine::HttpOutcome::Timeout || r.outcome == engine::HttpOutcome::Cancelled)
    return RouteFailureKind::Timeout;
  return RouteFailureKind::Red;
}

// A 429 is counted, flagged as refused and read as Cuota; a 500 is counted and read as Servidor; a
// timeout is neither counted nor reported as traffic.
OrsOutcomeReading LeerResultadoOrs(const OrsHttpResult& r) {
  OrsOutcomeReading reading;
  reading.reportarTrafico = r.answered();
  if (r.ok && !r.text.empty()) {
    reading.exito = true;
    reading.contarEnPresupuesto = true;
    return reading;
  }
  // An empty 2xx was answered but carries no route: it proves traffic, is no
  // network failure, and (as only routes and refusals are billed) is not counted.
  reading.contarEnPresupuesto = r.answered() && !r.ok;
  reading.claveRechazada = r.answered() && ClaveRechazada(r.status);
  reading.kind = ClasificarFalloOrs(r);
  reading.error = !r.error.empty() ? r.error : "respuesta vacia";
  return reading;
}

std::string OrsExchangeLogLine(const OrsHttpResult& r) {
  // A bodyLen of -1 means no body was received, while 0 means an empty one.
  return std::string("[RouteGuideManager] ORS request (HttpClient) -> ok=") + (r.ok ? "True" : "False") +
         " error=" + (r.error.empty() ? "(ninguno)" : r.error) +
         " bodyLen=" + (r.hasText ? std::to_string(r.text.size()) : "-1");
}

std::string OrsClaveRechazadaLog(const std::string& error) {
  return "[RouteGuideManager] *** OPENROUTESERVICE RECHAZO LA PETICION (" + error +
         ") -- esto NO es un problema de red ni del sistema de rutas: la API key esta invalida, sin permisos, o SIN "
         "CUOTA disponible. Se vera la linea de respaldo hasta que se corrija la key o su cuota diaria en el panel "
         "de https://openrouteservice.org/dev. Reintentar no sirve mientras esto persista. ***";
}

std::string LineaFalloDeRuta(const std::string& causa, int countHoy, int maxPorDia, engine::Reachability red) {
  // The limit is printed as given, so an unlimited budget may read "3/0".
  return "RUTA fallo ORS -> " + causa + " | tope hoy " + std::to_string(countHoy) + "/" + std::to_string(maxPorDia) +
         " | red=" + engine::ToString(red);
}

}  // namespace kemu
