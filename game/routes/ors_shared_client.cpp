/*
 * Hands out the HTTP client for routing requests and remembers a failure to get one.
 * GetSharedOrsHttpClient asks afresh on each call until an attempt throws; after that it returns
 * nullptr without trying, until ResetSharedOrsHttpClient replaces the state.
 */
#include "game/routes/ors_shared_client.h"

#include <exception>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "game/routes/full_exception_chain.h"

namespace kemu {
namespace {

// Only the failure is remembered: the client itself belongs to the running
// engine, so a pointer kept here would outlive it.
struct SharedClientState {
  bool initFailed = false;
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
  if (s.initFailed) return nullptr;
  try {
    return s.factory ? &s.factory() : &engine::HttpClient::Shared();
  } catch (...) {
    s.initFailed = true;
    s.initError = GetFullExceptionChain(std::current_exception());
    engine::Log::Error("[RouteGuideManager] No se pudo crear HttpClient compartido para ORS: " + s.initError);
  }
  return nullptr;
}

// The reference points into the shared state, so a later failure or reset changes the text a
// caller still holds.
const std::string& SharedOrsHttpClientInitError() { return State().initError; }

std::string OrsHttpClientUnavailableText() {
  const std::string& why = State().initError;
  return "No se pudo inicializar HttpClient (" + (why.empty() ? std::string("motivo desconocido") : why) + ").";
}

void ResetSharedOrsHttpClient(OrsHttpClientFactory factory) {
  // The whole state is replaced first, so an earlier failure cannot block the new factory.
  State() = SharedClientState{};
  State().factory = std::move(factory);
}

}  // namespace kemu
