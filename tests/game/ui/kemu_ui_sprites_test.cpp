/*
 * Checks the generated rounded and outline sprites pixel by pixel, and the round close button by
 * its size, bars and click animation. Both sprites are shared, so repeated calls must return the
 * same object. The button tests build each button under a fresh canvas and count its callbacks in
 * the fixture. Its animation needs a host component supplied through KemuUIHooks, while its action
 * does not.
 */
#include "game/ui/kemu_ui_sprites.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/kemu_brand_colors.h"
#include "game/ui/kemu_modal_kit.h"
#include "game/ui/kemu_ui_hooks.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// An empty component that only serves as the host for the button's animation.
class Anfitrion : public engine::Component {};

TEST(KemuUISpritesTest, GetRoundedSpriteIsOneSharedNineSlice) {
  auto s = KemuModalKit::GetRoundedSprite();
  ASSERT_TRUE(s && s->texture);
  EXPECT_EQ(KemuModalKit::GetRoundedSprite(), s);
  EXPECT_EQ(s->name, "KemuModal_RoundedRect");
  EXPECT_EQ(s->texture->name(), "KemuModal_RoundedRect");
  EXPECT_EQ(s->texture->width(), 96);
  EXPECT_EQ(s->texture->height(), 96);
  EXPECT_EQ(s->texture->format(), engine::TextureFormat::RGBA32);
  EXPECT_EQ(s->texture->wrapMode, engine::TextureWrapMode::Clamp);
  EXPECT_EQ(s->texture->filterMode, engine::FilterMode::Bilinear);
  EXPECT_EQ(s->rect, (engine::Rect{0, 0, 96, 96}));
  EXPECT_FLOAT_EQ(s->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(s->pivot.y, 0.5f);
  EXPECT_FLOAT_EQ(s->pixelsPerUnit, 100);
  // Borders of 40 on each side of a 96-pixel texture leave a 16-pixel middle to stretch, so the
  // corners keep their shape at larger sizes.
  for (float b : {s->border.left, s->border.right, s->border.top, s->border.bottom}) EXPECT_FLOAT_EQ(b, 40);
}

TEST(KemuUISpritesTest, RoundedSpriteAlphaIsCoverageAtPixelCentres) {
  const auto& tex = *KemuModalKit::GetRoundedSprite()->texture;
  // The values fit a coverage of 0.5 + 40 - distance, clamped to 0..1, times 255 and cut to a
  // whole number. Pixel (11, 11) has its centre at 11.5, which is 28.5 from the corner centre on
  // both axes, so the distance is 40.305, the coverage 0.195 and the alpha 49.
  struct Caso {
    int x, y;
    int alpha;
  } casos[] = {
      {0, 0, 0},                                               // outside the arc
      {95, 95, 0},   {1, 28, 81},  {28, 1, 81}, {94, 67, 81},  // on the arc: 40.18 from the corner centre
      {11, 11, 49},  {48, 0, 255},                             // straight edges stay opaque
      {48, 48, 255},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    const engine::Color32 p = tex.GetPixel32(c.x, c.y);
    EXPECT_EQ(p.a, c.alpha);
    // The colour stays white even where alpha is 0, so bilinear filtering blends no dark fringe
    // into the edge.
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 255);
  }
}

TEST(KemuUISpritesTest, OutlineIsAnOpaqueRingAroundAFaintFill) {
  const auto s = KemuUISprites::Outline();
  ASSERT_TRUE(s && s->texture);
  EXPECT_EQ(KemuUISprites::Outline(), s);
  EXPECT_EQ(s->texture->width(), 96);
  for (float b : {s->border.left, s->border.right, s->border.top, s->border.bottom}) EXPECT_FLOAT_EQ(b, 40);
  // Rows 0 to 5 belong to the ring and row 6 is the first of the fill. The fill's 0.14 * 255 is
  // 35.7, which is cut to 35, not rounded.
  struct Caso {
    int x, y;
    int alpha;
  } casos[] = {
      {48, 0, 255}, {48, 5, 255},  // the 6-pixel ring
      {48, 6, 35},  {48, 48, 35},  // the inside at 14 %
      {0, 0, 0},                   // outside the corner arc
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    const engine::Color32 p = s->texture->GetPixel32(c.x, c.y);
    EXPECT_EQ(p.a, c.alpha);
    EXPECT_EQ(p.r, 255);
  }
}

struct RoundCloseButtonTest : ::testing::Test {
  int cerrado = 0;
  test::TestWorld w;
  engine::GameObject* Boton(float size) {
    engine::GameObject* canvas = w.engine().CreateObject("c");
    canvas->AddComponent<engine::RectTransform>();
    return KemuUISprites::CreateRoundCloseButton(
        canvas->transform(), [this] { ++cerrado; }, size);
  }
};

TEST_F(RoundCloseButtonTest, BarsFollowTheButtonSizeWithAMinimumThickness) {
  // Bars are half the button's size long and 0.076 of it thick, but at least 3. Size 76 gives 38
  // by 5.776; size 30 would give a thickness of 2.28 and is raised to 3.
  struct Caso {
    float size, largo, grueso;
  } casos[] = {{76, 38, 5.776f}, {92, 46, 6.992f}, {30, 15, 3}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.size);
    engine::GameObject* b = Boton(c.size);
    EXPECT_EQ(b->name(), "CloseButton");
    EXPECT_EQ(b->GetComponent<engine::Image>()->color, KeMuBrandColors::Naranja);
    int barras = 0;
    for (engine::Transform* t : b->transform().children()) {
      ASSERT_EQ(t->gameObject().name(), "XBar");
      const auto* rt = t->gameObject().GetComponent<engine::RectTransform>();
      EXPECT_NEAR(rt->sizeDelta.x, c.largo, 1e-4);
      EXPECT_NEAR(rt->sizeDelta.y, c.grueso, 1e-4);
      // The bars lie on top of the button and must not take the taps meant for it.
      EXPECT_FALSE(t->gameObject().GetComponent<engine::Image>()->raycastTarget);
      ++barras;
    }
    EXPECT_EQ(barras, 2);
  }
}

TEST_F(RoundCloseButtonTest, ClickPunchesOnTheHostAndEndsAtScaleOne) {
  engine::GameObject* b = Boton(76);
  // A starting scale other than 1 tells the cases apart: without a host it stays at 2, and with
  // one the animation ends at 1 and does not return to 2.
  b->transform().SetLocalScale({2, 2, 2});
  b->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(cerrado, 1) << "without a host the action still runs";
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 2) << "and nothing is animated";

  auto* host = w.engine().CreateObject("GameManager")->AddComponent<Anfitrion>();
  KemuUIHooks::Get().anfitrionPersistente = [host] { return host; };
  w.Step();
  b->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(cerrado, 2);
  w.StepFor(0.09);
  // Sampled partway through the punch, while the button is still enlarged; the next 0.2 seconds
  // let it finish.
  EXPECT_GT(b->transform().localScale().x, 1.1f);
  w.StepFor(0.2);
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(b->transform().localScale().z, 1);
}

}  // namespace
}  // namespace kemu
