/*
 * Registers two hit providers and asks UIHitTest whether points lie over UI, showing that a
 * provider that throws is logged by name and does not keep the others from answering.
 */
#include "engine/ui/canvas/ui_hit_providers.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

TEST(UIHitProvidersTest, ProvidersJoinTheOverUIQuery) {
  LogCapture log;
  kemu::test::TestWorld w;
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), {10, 10}));
  const auto failing = UIHitProviders::Add("broken", [](Engine&, Vector2) -> bool { throw std::runtime_error("x"); });
  const auto doc = UIHitProviders::Add("document", [](Engine&, Vector2 p) { return p.x < 100; });
  EXPECT_TRUE(UIHitTest::IsScreenPointOverUI(w.engine(), {10, 10}));
  // At x 500 the document provider's p.x < 100 is false and the throwing one adds no hit.
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), {500, 10}));
  EXPECT_TRUE(log.contains("'broken' failed"));
  // Add takes no engine, so the test hands back both handles itself.
  UIHitProviders::Remove(doc);
  UIHitProviders::Remove(failing);
  EXPECT_FALSE(UIHitTest::IsScreenPointOverUI(w.engine(), {10, 10}));
  EXPECT_EQ(UIHitProviders::count(), 0u);
}

}  // namespace
}  // namespace engine
