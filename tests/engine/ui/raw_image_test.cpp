/*
 * Checks which texture a raw image shows and when it takes pointer hits. The fixture stacks the
 * raw image over a plain one, both filling the same canvas, and Top returns the first graphic hit
 * at a point or null, so switching the targets off one by one uncovers what lies beneath.
 */
#include "engine/ui/canvas/raw_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// A full-screen raw image over a full-screen image, on one canvas.
struct RawImageTest : ::testing::Test {
  TestWorld w;
  Image* under = nullptr;
  RawImage* raw = nullptr;

  void SetUp() override {
    w.engine().device().SetScreenSize(1080, 1920);
    GameObject* root = w.engine().CreateObject("canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    under = Fill<Image>(*root, "fondo");
    // Created second, so it is the later sibling and comes first in the hit list.
    raw = Fill<RawImage>(*root, "video");
  }
  template <typename G>
  G* Fill(GameObject& parent, const char* name) {
    GameObject* o = w.engine().CreateObject(name, &parent.transform());
    o->AddComponent<RectTransform>()->StretchToParent();
    return o->AddComponent<G>();
  }
  Graphic* Top(Vector2 p) {
    const auto hits = UIHitTest::RaycastAll(w.engine(), p);
    return hits.empty() ? nullptr : hits.front();
  }
};

TEST_F(RawImageTest, ShowsItsTextureUntilItIsDestroyed) {
  EXPECT_EQ(raw->mainTexture(), nullptr) << "without a texture nothing is drawn";
  EXPECT_EQ(raw->uvRect, (Rect{0, 0, 1, 1}));
  auto frame = std::make_shared<Texture2D>(4, 2);
  raw->texture = frame;
  EXPECT_EQ(raw->mainTexture(), frame.get());
  // `frame` still owns the object here, so the null that follows comes from Destroy and not from a
  // lost reference.
  frame->Destroy();
  EXPECT_EQ(raw->mainTexture(), nullptr);
}

TEST_F(RawImageTest, TakesHitsAsARaycastTargetOnlyWhenItIsOne) {
  // Half of 1080 x 1920, a point inside both images.
  const Vector2 centre{540, 960};
  EXPECT_EQ(Top(centre), raw) << "an empty raw image is still a target";
  raw->raycastTarget = false;
  EXPECT_EQ(Top(centre), under);
  under->raycastTarget = false;
  EXPECT_EQ(Top(centre), nullptr);
  EXPECT_FALSE(UIHitTest::Tap(w.engine(), centre));
}

}  // namespace
}  // namespace engine
