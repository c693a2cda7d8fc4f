#pragma once
// Waiting for an HTTP answer in a test without sleeping: block on the client's
// completion queue, deliver on this (the "main") thread, repeat until done.

#include <chrono>
#include <memory>

#include "engine/net/http_client.h"

namespace kemu::test {

// Delivers completions until `operation` is done or `cap` has passed, and
// returns its response (outcome Failed with an explaining error on time-out).
engine::HttpResponse AwaitAnswer(engine::HttpClient& client, const std::shared_ptr<engine::HttpOperation>& operation,
                                 std::chrono::milliseconds cap = std::chrono::seconds(10));

// Sends and waits.
engine::HttpResponse Exchange(engine::HttpClient& client, engine::HttpRequest request,
                              std::chrono::milliseconds cap = std::chrono::seconds(10));

}  // namespace kemu::test
