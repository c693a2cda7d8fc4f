/*
 * Changes an Event's listener list, throws, or destroys the Event while one of its invokes is
 * still walking that list. Listeners record into locals captured by reference, so the order of the
 * recorded values shows who ran and in which walk. The later tests set the two exception policies
 * side by side and check that a key holds one listener at a time.
 */
#include "engine/base/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

TEST(EventTest, ListenerUnsubscribedDuringInvokeIsNotCalled) {
  Event<int> ev;
  std::vector<int> calls;
  // Captured by reference because the id exists only after the second Subscribe. The second Invoke
  // passes the same, already removed id again, which must do no harm.
  ListenerId second = 0;
  ev.Subscribe([&](int v) {
    calls.push_back(v);
    ev.Unsubscribe(second);
  });
  second = ev.Subscribe([&](int v) { calls.push_back(v * 10); });
  ev.Invoke(1);
  ev.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(EventTest, ListenersChangedDuringAnInvokeTakeEffectAsTheContractSays) {
  Event<int> ev;
  std::vector<int> calls;
  ListenerId self = 0;
  bool nested = false;
  self = ev.Subscribe([&](int v) {
    calls.push_back(v);
    // Enough new listeners to move the list's storage under the walk.
    for (int i = 0; i < 40; ++i)
      ev.Subscribe([&calls, i](int w) {
        if (i == 0) calls.push_back(100 + w);
      });
    ev.Unsubscribe(self);
    if (!nested) {
      nested = true;
      ev.Invoke(v + 1);  // re-entered: this listener is gone already
    }
  });
  ev.Subscribe([&](int v) { calls.push_back(10 + v); });
  ev.Invoke(1);
  // The first listener records 1, then its nested Invoke(2) gives 12 and 102. The outer walk then
  // resumes with 11 and skips the 40 listeners added during it.
  EXPECT_EQ(calls, (std::vector<int>{1, 12, 102, 11})) << "the nested walk sees the first listener's additions";
  EXPECT_EQ(ev.Count(), 41u);
  calls.clear();
  ev.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{12, 102}));
}

TEST(EventTest, AListenerThatDestroysTheEventEndsTheWalk) {
  auto ev = std::make_unique<Event<>>();
  int after = 0;
  ev->Subscribe([&] { ev.reset(); });
  ev->Subscribe([&] { ++after; });
  // Once the first listener returns, Invoke may not touch the event's members: they are gone.
  ev->Invoke();
  EXPECT_EQ(ev, nullptr);
  EXPECT_EQ(after, 0);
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

namespace engine {
namespace {

TEST(EventTest, ResubscribeHoldsAKeyedListenerOnceEvenDuringAWalk) {
  static const char kKey = 0;
  Event<> e;
  int plain = 0, keyed = 0;
  e.Subscribe([&] { ++plain; });
  e.Resubscribe(&kKey, [&] { ++keyed; });
  e.Resubscribe(&kKey, [&] { ++keyed; });
  e.Resubscribe(nullptr, [&] { ++plain; });  // no key: an ordinary subscription
  e.Invoke();
  EXPECT_EQ(keyed, 1);
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(e.CountKey(&kKey), 1u);

  // Resubscribed from inside a walk: the old one is not called again, the new one from the next walk.
  keyed = 0;
  Event<> walked;
  // The first walk adds 1 and swaps the listener; the second runs only the replacement and adds
  // 10, hence 11.
  walked.Resubscribe(&kKey, [&] {
    ++keyed;
    walked.Resubscribe(&kKey, [&] { keyed += 10; });
  });
  walked.Invoke();
  walked.Invoke();
  EXPECT_EQ(keyed, 11);
  EXPECT_EQ(walked.CountKey(&kKey), 1u);
}

}  // namespace
}  // namespace engine
