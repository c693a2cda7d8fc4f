#include "engine/base/event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace engine {
namespace {

TEST(EventTest, ListenerUnsubscribedDuringInvokeIsNotCalled) {
  Event<int> ev;
  std::vector<int> calls;
  ListenerId second = 0;
  ev.Subscribe([&](int v) { calls.push_back(v); ev.Unsubscribe(second); });
  second = ev.Subscribe([&](int v) { calls.push_back(v * 10); });
  ev.Invoke(1);
  ev.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(EventTest, IsolatedInvokeRunsEveryListenerDespiteAThrow) {
  LogCapture log;
  Event<> ev;
  int after = 0;
  ev.Subscribe([] { throw std::runtime_error("boom"); });
  ev.Subscribe([&] { ++after; });
  ev.InvokeIsolated("[Test]");
  EXPECT_EQ(after, 1);
  EXPECT_EQ(log.count(LogLevel::Error, "boom"), 1);
}

TEST(EventTest, GuardedInvokeStopsAtTheFirstThrow) {
  LogCapture log;
  Event<> ev;
  int after = 0;
  ev.Subscribe([] { throw std::runtime_error("boom"); });
  ev.Subscribe([&] { ++after; });
  ev.InvokeGuarded("[Test]");
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(log.contains("boom"));
}

}  // namespace
}  // namespace engine
