// When and where answers are handed over: only in DeliverCompleted, on its
// caller's thread, never for an operation whose sender or owner gave it up.
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/base/log.h"
#include "tests/support/http_wait.h"
#include "tests/support/test_world.h"
#include "tools/loopback/loopback_server.h"

namespace engine {
namespace {

using kemu::loopback::LoopbackFault;
using kemu::loopback::LoopbackServer;

constexpr auto kCap = std::chrono::seconds(10);

class HttpClientDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Reply("GET", "/fast", {.body = "fast"});
    server.Reply("GET", "/stall", {.fault = LoopbackFault::Stall});
  }

  HttpRequest Get(const std::string& path) const {
    HttpRequest request;
    request.url = server.url(path);
    return request;
  }

  // Sends /fast and blocks until its answer sits in the queue, undelivered.
  std::shared_ptr<HttpOperation> SendAndQueue(HttpClient& to, HttpCallback callback = {},
                                              std::weak_ptr<void> owner = {}) {
    auto operation = to.Send(Get("/fast"), std::move(callback), std::move(owner));
    EXPECT_TRUE(to.WaitForCompletions(kCap));
    return operation;
  }

  LoopbackServer server;
  HttpClient client;
};

TEST_F(HttpClientDeliveryTest, AnswerWaitsForDeliverCompletedAndRunsOnItsThread) {
  int calls = 0;
  std::thread::id callbackThread;
  auto operation = SendAndQueue(client, [&](const HttpResponse& response) {
    ++calls;
    callbackThread = std::this_thread::get_id();
    EXPECT_EQ(response.body, "fast");
  });
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(operation->isDone());

  EXPECT_EQ(client.DeliverCompleted(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(operation->response().body, "fast");
  EXPECT_EQ(client.DeliverCompleted(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client.pendingCount(), 0u);
}

// Giving an exchange up ends it at once and aborts its transfer: the server
// sees the hang-up long before the request's own time limit, and the worker's
// word that it dropped the transfer takes the exchange off the pending count.
TEST_F(HttpClientDeliveryTest, GivingUpAbortsTheTransferOnTheWire) {
  enum class GiveUp { Cancel, OwnerGone };
  int hangUps = 0;
  for (GiveUp how : {GiveUp::Cancel, GiveUp::OwnerGone}) {
    SCOPED_TRACE(how == GiveUp::Cancel ? "cancelled" : "owner gone");
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    HttpRequest request = Get("/stall");
    request.timeoutSec = 600;
    auto operation = client.Send(request, [&](const HttpResponse&) { ++calls; }, owner);
    ASSERT_TRUE(server.WaitForRequests(static_cast<std::size_t>(hangUps) + 1, kCap));

    if (how == GiveUp::Cancel) {
      operation->Cancel();
    } else {
      owner.reset();
      EXPECT_EQ(client.DeliverCompleted(), 0);
    }
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(operation->response().outcome, HttpOutcome::Cancelled);
    EXPECT_TRUE(server.WaitForHangUps(++hangUps, kCap));  // the connection itself was closed

    while (client.pendingCount() > 0 && client.WaitForCompletions(kCap)) client.DeliverCompleted();
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(calls, 0);
  }
  auto next = client.Send(Get("/fast"));
  EXPECT_EQ(kemu::test::AwaitAnswer(client, next).body, "fast");  // the pool still works
}

// The frame notices a gone owner by itself: no test or game code has to ask.
TEST_F(HttpClientDeliveryTest, TheNextFrameAbortsTheTransferOfAGoneOwner) {
  kemu::test::TestWorld world;
  auto owner = std::make_shared<int>(0);
  HttpRequest request = Get("/stall");
  request.timeoutSec = 600;
  auto operation = world.engine().http().Send(request, {}, owner);
  ASSERT_TRUE(server.WaitForRequests(1, kCap));
  owner.reset();
  EXPECT_FALSE(operation->isDone());
  world.Step();
  EXPECT_EQ(operation->response().outcome, HttpOutcome::Cancelled);
  EXPECT_TRUE(server.WaitForHangUps(1, kCap));
}

TEST_F(HttpClientDeliveryTest, LateAnswerAfterCancelIsDropped) {
  int calls = 0;
  auto operation = SendAndQueue(client, [&](const HttpResponse&) { ++calls; });
  operation->Cancel();
  EXPECT_EQ(client.DeliverCompleted(), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(operation->response().outcome, HttpOutcome::Cancelled);
  EXPECT_EQ(operation->response().body, "");
  operation->Cancel();  // a second cancel changes nothing
  EXPECT_EQ(operation->response().outcome, HttpOutcome::Cancelled);
}

TEST_F(HttpClientDeliveryTest, LateAnswerForAnOwnerThatIsGoneIsDropped) {
  for (bool ownerAlive : {true, false}) {
    SCOPED_TRACE(ownerAlive ? "owner alive" : "owner gone");
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    auto operation = SendAndQueue(
        client,
        [&, raw = owner.get()](const HttpResponse&) {
          ++*raw;  // would touch freed memory if called after the owner died
          ++calls;
        },
        owner);
    if (!ownerAlive) owner.reset();
    client.DeliverCompleted();
    EXPECT_EQ(calls, ownerAlive ? 1 : 0);
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(operation->response().outcome, ownerAlive ? HttpOutcome::Ok : HttpOutcome::Cancelled);
  }
}

TEST_F(HttpClientDeliveryTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
  LogCapture log;
  int calls = 0;
  auto throwing = client.Send(Get("/fast"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
  auto counting = client.Send(Get("/fast"), [&](const HttpResponse&) { ++calls; });
  kemu::test::AwaitAnswer(client, throwing);
  kemu::test::AwaitAnswer(client, counting);
  EXPECT_TRUE(throwing->isDone());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.contains("boom"));
}

TEST_F(HttpClientDeliveryTest, CallbackMaySendAndCancel) {
  auto stalled = client.Send(Get("/stall"));
  std::shared_ptr<HttpOperation> second;
  auto first = SendAndQueue(client, [&](const HttpResponse&) {
    stalled->Cancel();
    second = client.Send(Get("/fast"));
  });
  client.DeliverCompleted();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(kemu::test::AwaitAnswer(client, second).body, "fast");
  EXPECT_EQ(stalled->response().outcome, HttpOutcome::Cancelled);
}

TEST_F(HttpClientDeliveryTest, ShutdownEndsPendingRequestsAsCancelledWithoutCallbacks) {
  auto owned = std::make_unique<HttpClient>();
  int calls = 0;
  auto stalled = owned->Send(Get("/stall"), [&](const HttpResponse&) { ++calls; });
  ASSERT_TRUE(server.WaitForRequests(1, kCap));
  auto answered = SendAndQueue(*owned, [&](const HttpResponse&) { ++calls; });

  owned.reset();  // must not hang on the stalled transfer

  EXPECT_EQ(calls, 0);
  for (const auto& operation : {stalled, answered}) {
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(operation->response().outcome, HttpOutcome::Cancelled);
    operation->Cancel();  // harmless once the client is gone
  }
  EXPECT_TRUE(server.WaitForHangUps(1, kCap));
}

}  // namespace
}  // namespace engine
