#include "game/routes/ors_shared_client.h"

#include <exception>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "game/routes/full_exception_chain.h"

namespace kemu {
namespace {

struct SharedClientState {
  engine::HttpClient* client = nullptr;
  bool initAttempted = false;
  std::string initError;
  OrsHttpClientFactory factory;
};

SharedClientState& State() {
  static SharedClientState state;
  return state;
}

}  // namespace

engine::HttpClient* GetSharedOrsHttpClient() {
  SharedClientState& s = State();
  if (s.client || s.initAttempted) return s.client;
  s.initAttempted = true;
  try {
    s.client = s.factory ? &s.factory() : &engine::HttpClient::Shared();
  } catch (...) {
    s.initError = GetFullExceptionChain(std::current_exception());
    engine::Log::Error("[RouteGuideManager] No se pudo crear HttpClient compartido para ORS: " + s.initError);
  }
  return s.client;
}

const std::string& SharedOrsHttpClientInitError() { return State().initError; }

std::string OrsHttpClientUnavailableText() {
  const std::string& why = State().initError;
  return "No se pudo inicializar HttpClient (" + (why.empty() ? std::string("motivo desconocido") : why) + ").";
}

void ResetSharedOrsHttpClient(OrsHttpClientFactory factory) {
  State() = SharedClientState{};
  State().factory = std::move(factory);
}

}  // namespace kemu
