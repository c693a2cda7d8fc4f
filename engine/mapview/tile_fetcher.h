#pragma once
// How the tile manager gets the bytes of a tile address. The engine's HTTP
// client implements it (HttpTileFetcher); the manager never talks HTTP itself.

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct TileFetchResult {
  bool answered = false;   // the server replied (any status)
  int status = 0;          // HTTP status; 0 without an answer
  std::string body;        // image bytes
  std::string error;       // what went wrong, without the address's query
  bool transient = false;  // worth retrying later: no answer, time-out, 5xx, 429
};

struct TileFetchRequest {
  std::string url;                 // absolute http(s) address; no default
  std::string userAgent;           // names the game; no default
  std::size_t maxBytes = 4 << 20;  // bytes; default 4 MiB
  double timeoutSec = 20;          // seconds; default 20
};

class TileFetch {
 public:
  virtual ~TileFetch() = default;
  // The callback will not run after this.
  virtual void Cancel() = 0;
};

class TileFetcher {
 public:
  using Callback = std::function<void(TileFetchResult)>;
  virtual ~TileFetcher() = default;
  // Starts a fetch; the callback runs later on the main thread, never inside Fetch.
  virtual std::shared_ptr<TileFetch> Fetch(const TileFetchRequest& request, Callback onDone) = 0;
  // False when a fetch from this address template is known to fail at once
  // (the device is offline), so the manager starts none. Asked every frame:
  // it must be cheap and allocate nothing once it has seen the template.
  virtual bool Reachable(const std::string& urlTemplate) {
    (void)urlTemplate;
    return true;
  }
};

}  // namespace engine
