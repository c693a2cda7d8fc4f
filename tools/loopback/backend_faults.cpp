/*
 * Acts out planned faults and keeps track of how many are left for each route. Inject files a
 * fault under its method and path, Take looks it up for an incoming request and uses one up, and
 * FaultReply turns the result into a reply. Stall, Reset and GarbageBody are only marked in the
 * reply's fault field, while the others are ordinary HTTP answers.
 */
#include "tools/loopback/backend_faults.h"

#include "tools/loopback/backend_json.h"

namespace kemu::loopback {

LoopbackReply FaultReply(BackendFault fault) {
  switch (fault) {
    case BackendFault::Stall:
      return {.fault = LoopbackFault::Stall};
    case BackendFault::Reset:
      return {.fault = LoopbackFault::Reset};
    case BackendFault::Error500:
      return ErrorReply(500, "Error interno del servidor.");
    case BackendFault::Error502:
      return ErrorReply(502, "Puerta de enlace incorrecta.");
    case BackendFault::Error503:
      return ErrorReply(503, "Servicio no disponible.");
    case BackendFault::GarbageBody:
      return {.contentType = "application/json", .fault = LoopbackFault::GarbageBody};
    case BackendFault::Empty200:
      return {.contentType = "application/json"};
    case BackendFault::Unauthorized:
      return ErrorReply(401, "Sesión inválida o expirada.");
    case BackendFault::LockOut:
      return ErrorReply(429, "Demasiados intentos.", {{"reintentarEnSegundos", 900}});
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new fault lacks a case.
  return ErrorReply(500, "Error interno del servidor.");
}

void BackendFaultPlan::Inject(std::string method, std::string path, BackendFault fault, int times) {
  std::pair key{std::move(method), std::move(path)};
  // kUntilCleared is -1, so 0, -2 and lower all clear the route.
  if (times == 0 || times < kUntilCleared) {
    planned_.erase(key);
    return;
  }
  planned_[std::move(key)] = {fault, times};
}

std::optional<BackendFault> BackendFaultPlan::Take(const std::string& method, const std::string& path) {
  const auto found = planned_.find({method, path});
  if (found == planned_.end()) return std::nullopt;
  const BackendFault fault = found->second.fault;
  // With left at 2, the first request lowers it to 1 and the second to 0, which drops the entry.
  // The fault was copied out beforehand because erasing ends the entry's life.
  if (found->second.left != kUntilCleared && --found->second.left == 0) planned_.erase(found);
  return fault;
}

}  // namespace kemu::loopback
