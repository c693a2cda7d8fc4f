/*
 * Draws the interface's rounded, circular and outlined sprites in code, and builds the round close
 * button with its press animation. Each shape is a coverage function from a point to an alpha
 * between 0 and 1; CoverageTexture samples it per pixel into a white texture, and the sprite is
 * built once and then shared. PunchScale runs its animation on the persistent host from
 * KemuUIHooks and does nothing while that host is unset or inactive.
 */
#include "game/ui/kemu_ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/kemu_brand_colors.h"
#include "game/ui/kemu_ui_hooks.h"

namespace kemu {
namespace {

using engine::Vector2;

constexpr float kXBarMinThickness = 3;  // canvas units, so small buttons keep a visible X
constexpr float kXBarThicknessFactor = 0.076f;

// Alpha of the rounded rectangle: opaque except in the four corner squares,
// where it falls off over one pixel around the arc of radius 40.
float RoundedCoverage(float cx, float cy) {
  // dx and dy measure how far the point lies beyond the arc's centre towards the nearest sides;
  // both are positive only in a corner square. At (0.5, 0.5) both are 39.5, the distance is about
  // 55.9, and the alpha clamps to 0. A point exactly on the arc gets 0.5.
  const float r = KemuUISprites::RoundedRadius;
  const float size = KemuUISprites::RoundedSize;
  const float dx = std::max(r - cx, cx - (size - r));
  const float dy = std::max(r - cy, cy - (size - r));
  if (dx <= 0 || dy <= 0) return 1;
  return engine::Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f);
}

float CircleCoverage(float cx, float cy) {
  const float c = KemuUISprites::CircleSize * 0.5f;
  const float d = std::hypot(cx - c, cy - c);
  // The fall-off lies wholly inside the radius: opaque up to one pixel from the rim and 0 on it,
  // so the circle is not cut off at the texture's border.
  return engine::Clamp01(c - d);
}

// Alpha of the outline: the signed distance to a rounded square of corner
// radius 40 gives the outer edge's coverage and the ring's; the inside keeps a
// faint fill so an outlined button still reads as a surface.
float OutlineCoverage(float cx, float cy) {
  const float r = KemuUISprites::RoundedRadius;
  const float inner = static_cast<float>(KemuUISprites::RoundedSize) - r;
  const float ax = std::max(r - cx, cx - inner);
  const float ay = std::max(r - cy, cy - inner);
  // Negative inside, 0 on the outline and positive outside. Beyond the corner squares the nearest
  // straight side alone decides.
  const float d = ax > 0 && ay > 0 ? std::sqrt(ax * ax + ay * ay) - r : std::max(ax, ay) - r;
  const float edge = engine::Clamp01(0.5f - d);
  const float ring = engine::Clamp01(d + KemuUISprites::OutlineRing + 0.5f);
  // Near the rim ring is 1 and the full edge coverage counts; deep inside ring is 0 and edge is 1,
  // which leaves just OutlineFill.
  return edge * ring + edge * KemuUISprites::OutlineFill * (1 - ring);
}

// Scales up along half a sine wave: 1 at the start, 1 + PunchAmount halfway, 1 at the end.
// Unscaled time keeps it moving while the game's time is stopped, and the Ref is tested after each
// frame because the target may be gone by then.
engine::Routine Punch(engine::Ref<engine::RectTransform> target) {
  float t = 0;
  while (t < KemuUISprites::PunchSeconds && target) {
    t += static_cast<float>(engine::Time::unscaledDeltaTime());
    const float s =
        1 + KemuUISprites::PunchAmount * std::sin(std::numbers::pi_v<float> * t / KemuUISprites::PunchSeconds);
    target->transform().SetLocalScale({s, s, s});
    co_await engine::NextFrame{};
  }
  // The last step can overshoot PunchSeconds and leave a scale just under 1, so the resting scale
  // is set exactly.
  if (target) target->transform().SetLocalScale({1, 1, 1});
}

void AddXBar(engine::GameObject& button, float size, float angleDeg) {
  engine::GameObject* bar = button.engine().CreateObject("XBar", &button.transform());
  auto* rt = bar->AddComponent<engine::RectTransform>();
  rt->sizeDelta = {KemuUISprites::XBarLength(size), KemuUISprites::XBarThickness(size)};
  bar->transform().SetLocalEulerAngles({0, 0, angleDeg});
  auto* img = bar->AddComponent<engine::Image>();
  img->color = KeMuBrandColors::TextoSobreBoton;
  img->raycastTarget = false;
}

}  // namespace

std::uint8_t KemuUISprites::AlphaByte(float coverage, AlphaRounding rounding) {
  if (std::isnan(coverage)) return 0;  // a byte cast of NaN is undefined
  const float v = engine::Clamp01(coverage) * 255.0f;
  float whole = std::floor(v);
  // A coverage of 0.5 gives 127.5: HalfToEven goes up to 128 because 127 is odd, while the other
  // mode just drops the fraction and returns 127.
  if (rounding == AlphaRounding::HalfToEven) {
    const float rest = v - whole;
    const bool odd = std::fmod(whole, 2.0f) != 0;
    if (rest > 0.5f || (rest == 0.5f && odd)) whole += 1;
  }
  return static_cast<std::uint8_t>(whole);
}

std::shared_ptr<engine::Texture2D> KemuUISprites::CoverageTexture(int size, const char* name,
                                                                  const std::function<float(float, float)>& coverage,
                                                                  AlphaRounding rounding) {
  auto tex = std::make_shared<engine::Texture2D>(size, size, engine::TextureFormat::RGBA32, 1);
  tex->SetName(name);
  tex->wrapMode = engine::TextureWrapMode::Clamp;
  tex->filterMode = engine::FilterMode::Bilinear;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampled at the pixel's centre, hence the 0.5. The colour is white even where alpha is 0,
      // so bilinear filtering brings no dark fringe to the edges.
      const float a = coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      tex->SetPixel32(x, y, {255, 255, 255, AlphaByte(a, rounding)});
    }
  tex->Apply();
  return tex;
}

std::shared_ptr<engine::Sprite> KemuUISprites::Rounded() {
  static std::shared_ptr<engine::Sprite> cached;
  if (!cached) {
    // Borders as wide as the corner radius keep the arcs out of the stretched parts of the
    // nine-slice.
    const float b = RoundedRadius;
    cached =
        engine::Sprite::Whole(CoverageTexture(RoundedSize, "KemuModal_RoundedRect", RoundedCoverage), {b, b, b, b});
  }
  return cached;
}

std::shared_ptr<engine::Sprite> KemuUISprites::Circle() {
  static std::shared_ptr<engine::Sprite> cached;
  if (!cached) cached = engine::Sprite::Whole(CoverageTexture(CircleSize, "MinigameUIKit_Circle", CircleCoverage), {});
  return cached;
}

std::shared_ptr<engine::Sprite> KemuUISprites::Outline() {
  static std::shared_ptr<engine::Sprite> cached;
  if (!cached) {
    const float b = RoundedRadius;
    cached = engine::Sprite::Whole(CoverageTexture(RoundedSize, "MinigameUIKit_Outline", OutlineCoverage), {b, b, b, b});
  }
  return cached;
}

// A button of 76 gets bars of about 5.8 units; below a size of about 39.5 the minimum of 3 takes
// over.
float KemuUISprites::XBarThickness(float size) { return std::max(size * kXBarThicknessFactor, kXBarMinThickness); }

engine::GameObject* KemuUISprites::CreateRoundCloseButton(engine::Transform& parent, std::function<void()> onClose,
                                                          float size) {
  engine::GameObject* o = parent.gameObject().engine().CreateObject("CloseButton", &parent);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->sizeDelta = {size, size};
  auto* img = o->AddComponent<engine::Image>();
  img->sprite = Circle();
  img->color = KeMuBrandColors::Naranja;
  img->raycastTarget = true;
  auto* button = o->AddComponent<engine::Button>();
  engine::Ref<engine::RectTransform> self(rt);
  button->onClick.Subscribe([self, onClose = std::move(onClose)] {
    // Started before onClose, which may tear down the button. The Ref yields null if the target
    // has gone, and PunchScale accepts that.
    PunchScale(self.get());
    if (onClose) onClose();
  });
  AddXBar(*o, size, 45);
  AddXBar(*o, size, -45);
  return o;
}

void KemuUISprites::PunchScale(engine::RectTransform* target) {
  if (!target) return;
  const auto& host = KemuUIHooks::Get().anfitrionPersistente;
  engine::Component* anfitrion = host ? host() : nullptr;
  if (!anfitrion || !anfitrion->isActiveAndEnabled()) return;
  // Run by the host rather than the button, so hiding the button does not stop the routine.
  anfitrion->StartRoutine(Punch(engine::Ref<engine::RectTransform>(target)));
}

}  // namespace kemu
