#pragma once
// The one HTTP client every routing-service exchange of the process goes
// through, so connections are reused: the running engine's client, asked for
// on each exchange (it ends with its engine). When getting it fails the reason
// is kept, logged once, and every later exchange fails at once with
// OrsHttpClientUnavailableText().
//
//   working --Get--> the engine's client
//   working --Get throws--> failed (nullptr, reason kept; never tried again)

#include <functional>
#include <string>

namespace engine {
class HttpClient;
}

namespace kemu {

using OrsHttpClientFactory = std::function<engine::HttpClient&()>;

// The client, or nullptr when getting it failed (now or before).
engine::HttpClient* GetSharedOrsHttpClient();
// The exception chain of the failed attempt; empty when none failed.
const std::string& SharedOrsHttpClientInitError();
// "No se pudo inicializar HttpClient (<reason, or 'motivo desconocido'>)."
std::string OrsHttpClientUnavailableText();

// Subsystem registration: back to untried. A test may pass the factory the
// client comes from (by default engine::HttpClient::Shared).
void ResetSharedOrsHttpClient(OrsHttpClientFactory factory = {});

}  // namespace kemu
