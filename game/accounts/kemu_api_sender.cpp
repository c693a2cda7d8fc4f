#include "game/accounts/kemu_api_sender.h"

#include <memory>
#include <utility>

#include "engine/net/http_client.h"
#include "engine/net/http_operation.h"
#include "game/accounts/connectivity_service.h"
#include "game/accounts/kemu_backend_settings.h"

namespace kemu::api {
namespace {

// Lives in the sending routine's frame: whatever ends the frame early (the
// component destroyed, its object deactivated, the routine stopped) aborts
// the exchange, so no answer is read for an owner that is gone.
class CancelarSiPendiente {
 public:
  explicit CancelarSiPendiente(std::shared_ptr<engine::HttpOperation> op) : op_(std::move(op)) {}
  CancelarSiPendiente(const CancelarSiPendiente&) = delete;
  CancelarSiPendiente& operator=(const CancelarSiPendiente&) = delete;
  ~CancelarSiPendiente() {
    if (op_ && !op_->isDone()) op_->Cancel();
  }

 private:
  std::shared_ptr<engine::HttpOperation> op_;
};

}  // namespace

engine::HttpRequest ConstruirPeticion(Peticion p) {
  engine::HttpRequest request;
  request.method = p.metodo;
  request.url = KemuBackendSettings::ApiRoot() + p.ruta;
  request.caFile = KemuBackendSettings::CaFile();
  request.timeoutSec = p.timeoutSec;
  request.followRedirects = false;
  if (p.portador == Portador::Siempre || (p.portador == Portador::ConToken && !p.token.empty()))
    request.headers.emplace_back("Authorization", "Bearer " + p.token);
  if (p.json) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*p.json);
  }
  return request;
}

bool SinConexion() {
  const ConnectivityService* servicio = ConnectivityService::Instance();
  return servicio != nullptr && !servicio->IsOnline();
}

engine::Routine Enviar(engine::HttpRequest request, engine::HttpResponse& respuesta) {
  const std::shared_ptr<engine::HttpOperation> op = engine::HttpClient::Shared().Send(std::move(request));
  const CancelarSiPendiente guarda(op);
  co_await op;
  respuesta = op->response();
}

}  // namespace kemu::api
