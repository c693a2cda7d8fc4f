/*
 * Gives each failure kind its short word and prints it to streams, where the empty text of Ninguno
 * becomes a visible "(ninguno)".
 */
#include "game/routes/route_failure_kind.h"

#include <ostream>

namespace kemu {

std::string_view RouteFailureKindText(RouteFailureKind kind) {
  switch (kind) {
    case RouteFailureKind::Ninguno:
      return "";
    case RouteFailureKind::Presupuesto:
      return "presupuesto";
    case RouteFailureKind::Timeout:
      return "timeout";
    case RouteFailureKind::Cuota:
      return "cuota";
    case RouteFailureKind::Servidor:
      return "servidor";
    case RouteFailureKind::Red:
      return "red";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return "";
}

std::ostream& operator<<(std::ostream& out, RouteFailureKind kind) {
  return out << (kind == RouteFailureKind::Ninguno ? "(ninguno)" : RouteFailureKindText(kind));
}

}  // namespace kemu
