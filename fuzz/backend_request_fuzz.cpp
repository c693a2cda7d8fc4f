// A request as the backend model (kemu-backend) takes it in. The input is a
// request line "METHOD /path" (the path under "/api"), a line break, then the
// body; every request carries the bearer token of a seeded minor with a
// guardian, so the guarded routes read their bodies too.

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "tools/loopback/kemu_backend_model.h"

namespace {

using kemu::loopback::KemuBackendModel;

constexpr const char* kEmail = "leo@kemu.test";

struct Backend {
  KemuBackendModel model{{.now = [] { return std::int64_t{1'700'000'000}; }}};
  int player = 0;
  std::string token;

  Backend() { model.AddBuilding("Palacio del Príncipe", 1); }

  // The seeded player, again when an input deleted it.
  const std::string& Token() {
    if (player == 0 || !model.Player(player)) {
      player = model.AddPlayer({.nombre = "Leo",
                                .email = kEmail,
                                .password = "Nino#2024x",
                                .tutor = kemu::loopback::BackendGuardian{"Marta", "marta@familia.test", "4821"}});
      token = model.IssueToken(player);
    }
    return token;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Backend backend;
  const std::string_view input = fuzzing::AsText(data, size);
  const std::size_t lineEnd = input.find('\n');
  const std::string_view line = input.substr(0, lineEnd);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;

  kemu::loopback::RecordedRequest request;
  request.method = std::string(line.substr(0, space));
  request.path = "/api" + std::string(line.substr(space + 1));
  request.headers = {{"Authorization", "Bearer " + backend.Token()}, {"Content-Type", "application/json"}};
  if (lineEnd != std::string_view::npos) request.body = std::string(input.substr(lineEnd + 1));

  const kemu::loopback::LoopbackReply reply = backend.model.Handle(request);
  static const std::set<int> kAnswered = {200, 201, 400, 401, 403, 404, 405, 409, 422, 429};
  fuzzing::Require(kAnswered.contains(reply.status), "a request gets an answer of the API, never a fault of the model");
  fuzzing::Require(reply.contentType == "application/json", "every answer is JSON");
  const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  fuzzing::Require(body.is_object() || body.is_array(), "an answer's body is a JSON object or array");
  fuzzing::Require(reply.status < 400 || body.contains("error"), "a refusal says why");
  return 0;
}
