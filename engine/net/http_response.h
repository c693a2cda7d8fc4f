#pragma once
// The outcome of one HTTP exchange, as a value. Transport trouble is an outcome
// kind, never an exception; an HTTP error status is an answer (Ok) with that
// status, because the server did reply.

#include <string>
#include <string_view>

#include "engine/net/http_request.h"

namespace engine {

enum class HttpOutcome {
  Ok,                // the server answered; see `status`
  InvalidRequest,    // refused before sending (bad method, address, header or limit)
  ConnectionFailed,  // no answer: name lookup, refused, reset, closed without reply
  TlsFailed,         // the secure channel failed, e.g. an untrusted certificate
  Timeout,           // a time limit of the request ran out
  Cancelled,         // cancelled, its owner went away, or the client shut down
  TooLarge,          // the answer exceeded the request's size cap
  Failed,            // any other failure; `error` says what
};

const char* ToString(HttpOutcome outcome);

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::Failed;
  int status = 0;           // HTTP status code; 0 when nothing was answered
  std::string reason;       // reason phrase of the status line; empty over HTTP/2
  std::string contentType;  // the Content-Type header; empty when absent
  HttpHeaders headers;      // answer headers in arrival order (last answer only)
  std::string body;         // the answer body (bytes as received)
  std::string error;        // what went wrong; empty for Ok. Never holds request
                            // headers, queries or credentials.

  bool answered() const { return outcome == HttpOutcome::Ok; }
  // Answered with a 2xx status.
  bool succeeded() const { return answered() && status >= 200 && status < 300; }
  // First header of that name, compared ignoring case; empty when absent.
  std::string header(std::string_view name) const;
};

// Reads one answer header line as the transfer hands it over, line end
// included. A status line starts the answer afresh, because interim and
// redirect answers come before the last one; a line starting with a blank
// continues the previous header; other lines without "name:" are ignored.
void ReadAnswerHeaderLine(HttpResponse& answer, std::string_view line);

// "Ok 404 Not Found", "Timeout - timeout: ...": for logs and test messages.
std::string ToString(const HttpResponse& response);

}  // namespace engine
