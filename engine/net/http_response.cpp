#include "engine/net/http_response.h"

namespace engine {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The reason phrase ends up in logs and error texts, so a control byte a
// server put there (a bare CR, an escape) becomes a blank instead.
std::string Printable(std::string_view text) {
  std::string printable(text);
  for (char& c : printable)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return printable;
}

}  // namespace

const char* ToString(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::Ok:
      return "Ok";
    case HttpOutcome::InvalidRequest:
      return "InvalidRequest";
    case HttpOutcome::ConnectionFailed:
      return "ConnectionFailed";
    case HttpOutcome::TlsFailed:
      return "TlsFailed";
    case HttpOutcome::Timeout:
      return "Timeout";
    case HttpOutcome::Cancelled:
      return "Cancelled";
    case HttpOutcome::TooLarge:
      return "TooLarge";
    case HttpOutcome::Failed:
      return "Failed";
  }
  return "Unknown";
}

std::string HttpResponse::header(std::string_view name) const { return FindHeader(headers, name); }

std::string ToString(const HttpResponse& response) {
  std::string text = ToString(response.outcome);
  if (response.answered()) {
    text += " " + std::to_string(response.status);
    if (!response.reason.empty()) text += " " + response.reason;
  }
  if (!response.error.empty()) text += " - " + response.error;
  return text;
}

void ReadAnswerHeaderLine(HttpResponse& answer, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim or redirect answer came before this one.
    answer.headers.clear();
    const auto codeStart = line.find(' ');
    const auto reasonStart = codeStart == std::string_view::npos ? codeStart : line.find(' ', codeStart + 1);
    const std::string reason = reasonStart == std::string_view::npos ? "" : Printable(line.substr(reasonStart));
    answer.reason = std::string(Trim(reason));
    return;
  }
  const std::string_view content = Trim(line);
  if (content.empty()) return;
  if ((line.front() == ' ' || line.front() == '\t') && !answer.headers.empty()) {
    answer.headers.back().second += " " + std::string(content);  // folded line
    return;
  }
  const auto colon = content.find(':');
  if (colon == std::string_view::npos || colon == 0) return;  // not a header; ignore
  answer.headers.emplace_back(std::string(Trim(content.substr(0, colon))),
                              std::string(Trim(content.substr(colon + 1))));
}

}  // namespace engine
