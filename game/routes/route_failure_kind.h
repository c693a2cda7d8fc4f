#pragma once
// Why the last routing-service request brought no route, as the routes view
// of the in-map menu chooses its notice; the forensic line names it by
// RouteFailureKindText.

#include <iosfwd>
#include <string_view>

namespace kemu {

enum class RouteFailureKind {
  Ninguno,      // "": the last request brought a route (or none was made)
  Presupuesto,  // "presupuesto": the daily budget is used up; nothing was sent
  Timeout,      // "timeout": the time limit, or the exchange was cancelled
  Cuota,        // "cuota": 401, 403 or 429: the key refused or out of quota
  Servidor,     // "servidor": any other answer that is no route
  Red,          // "red": no answer (network failure)
};

std::string_view RouteFailureKindText(RouteFailureKind kind);
// The text, or "(ninguno)" for no failure (test reports and traces).
std::ostream& operator<<(std::ostream& out, RouteFailureKind kind);

}  // namespace kemu
