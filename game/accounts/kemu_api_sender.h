#pragma once
// How the backend client sends: one request built from the operation's
// method, path, bearer rule and body, sent on the engine's HTTP client and
// waited for by a routine that cancels it when it goes first. Internal to the
// client.

#include <optional>
#include <string>

#include "engine/net/http_request.h"
#include "engine/net/http_response.h"
#include "engine/scene/routine.h"

namespace kemu::api {

enum class Portador {
  No,        // no "Authorization" header
  Siempre,   // "Bearer " + token, even for an empty token
  ConToken,  // only for a non-empty token (the guardian operations)
};

struct Peticion {
  const char* metodo = "GET";         // HTTP method; default GET
  const char* ruta = "";              // path under the API root, e.g. "/auth/login"; no default
  Portador portador = Portador::No;   // bearer header rule; default none
  std::string token{};                // the bearer token; default empty
  std::optional<std::string> json{};  // the body; none: no body and no content type
  double timeoutSec = 12;             // the whole exchange, seconds; default 12
};

// The request as it goes on the wire: the backend's address and CA file,
// redirects off.
engine::HttpRequest ConstruirPeticion(Peticion peticion);

// The connectivity service exists and says offline; without it the client
// assumes it is online.
bool SinConexion();

// Sends `request` and ends once it is answered (or failed), with the answer
// in `respuesta`. Stopped before that (its owner went), it cancels the
// exchange: the transfer is aborted and `respuesta` is never written.
engine::Routine Enviar(engine::HttpRequest request, engine::HttpResponse& respuesta);

}  // namespace kemu::api
