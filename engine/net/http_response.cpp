#include "engine/net/http_response.h"

namespace engine {

const char* ToString(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::Ok: return "Ok";
    case HttpOutcome::InvalidRequest: return "InvalidRequest";
    case HttpOutcome::ConnectionFailed: return "ConnectionFailed";
    case HttpOutcome::TlsFailed: return "TlsFailed";
    case HttpOutcome::Timeout: return "Timeout";
    case HttpOutcome::Cancelled: return "Cancelled";
    case HttpOutcome::TooLarge: return "TooLarge";
    case HttpOutcome::Failed: return "Failed";
  }
  return "Unknown";
}

std::string HttpResponse::header(std::string_view name) const {
  return FindHeader(headers, name);
}

std::string ToString(const HttpResponse& response) {
  std::string text = ToString(response.outcome);
  if (response.answered()) {
    text += " " + std::to_string(response.status);
    if (!response.reason.empty()) text += " " + response.reason;
  }
  if (!response.error.empty()) text += " - " + response.error;
  return text;
}

}  // namespace engine
