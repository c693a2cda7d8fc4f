/*
 * Sends HTTP requests and pumps the client's completions on the calling thread until one operation
 * ends or time runs out.
 */
#include "tests/support/http_wait.h"

#include <utility>

namespace kemu::test {

engine::HttpResponse AwaitAnswer(engine::HttpClient& client, const std::shared_ptr<engine::HttpOperation>& operation,
                                 std::chrono::milliseconds cap) {
  const auto deadline = std::chrono::steady_clock::now() + cap;
  while (!operation->isDone()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Delivered completions may belong to other operations, so each wait gets only the time left,
    // not a new cap.
    if (left.count() <= 0 || !client.WaitForCompletions(left)) break;
    client.DeliverCompleted();
  }
  if (operation->isDone()) return operation->response();
  engine::HttpResponse none;
  none.error = "no answer within the test's cap";
  return none;
}

engine::HttpResponse Exchange(engine::HttpClient& client, engine::HttpRequest request, std::chrono::milliseconds cap) {
  // The cap starts after Send has returned.
  return AwaitAnswer(client, client.Send(std::move(request)), cap);
}

}  // namespace kemu::test
