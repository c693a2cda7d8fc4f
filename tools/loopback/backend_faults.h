#pragma once
// Faults the backend model plays on a route (method and path under the API
// root) in place of its real answer: for the next N requests, or for every one
// until cleared. They stand for a server or network in trouble, so they come
// before anything else (even the token check) and change no state.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "tools/loopback/loopback_exchange.h"

namespace kemu::loopback {

enum class BackendFault {
  Stall,         // no answer until the client hangs up
  Reset,         // the connection closed without a word
  Error500,      // 500 with a JSON error body
  Error502,      // 502 with a JSON error body
  Error503,      // 503 with a JSON error body
  GarbageBody,   // 200 "application/json" carrying GarbageBytes()
  Empty200,      // 200 "application/json" with an empty body
  Unauthorized,  // 401 {"error": ...}, as for a refused token
  LockOut,       // 429 {"error": ..., "reintentarEnSegundos": 900}
};

// The reply that acts `fault` out.
LoopbackReply FaultReply(BackendFault fault);

// Not thread-safe: the model calls it under its own lock.
class BackendFaultPlan {
 public:
  static constexpr int kUntilCleared = -1;

  // `times` requests (kUntilCleared: all until cleared) of that route get the
  // fault; a fault set before on the same route is replaced. Any other count
  // below 1 clears the route's fault.
  void Inject(std::string method, std::string path, BackendFault fault, int times);
  void Clear() { planned_.clear(); }
  void Clear(const std::string& method, const std::string& path) { planned_.erase({method, path}); }

  // The fault for this request, counted off, or none.
  std::optional<BackendFault> Take(const std::string& method, const std::string& path);

 private:
  struct Planned {
    BackendFault fault;
    int left;  // kUntilCleared or the requests still to fault
  };
  std::map<std::pair<std::string, std::string>, Planned> planned_;
};

}  // namespace kemu::loopback
