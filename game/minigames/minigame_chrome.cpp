/*
 * Builds the canvas laid over a minigame and refreshes its two badges. The constructor makes a
 * safe area and hangs the close button, score badge and progress badge from it, keeping references
 * to the parts that change. ShowScore and ShowProgress then read the static MinigameSessionScore
 * and MinigameProgress and write texts and segments. Both return early once their pieces are gone,
 * so they may be called after the canvas is destroyed.
 */
#include "game/minigames/minigame_chrome.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/horizontal_layout_group.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/vertical_layout_group.h"
#include "game/core/kemu_brand_colors.h"
#include "game/core/kemu_overlay_canvas.h"
#include "game/core/ui_strings.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "game/minigames/minigame_ui_kit.h"
#include "game/ui/kemu_ui_sprites.h"
#include "game/ui/safe_area_fitter.h"

namespace kemu {
namespace {

using engine::Vector2;

// Reference pixels of the 1080 x 2340 layout.
constexpr Vector2 kReferencia{1080, 2340};
constexpr float kMargen = 24;
constexpr Vector2 kScoreBadge{430, 116};
constexpr Vector2 kProgressBadge{430, 64};
// The score badge ends at 24 + 116 = 140, which leaves a gap of 12 between the badges. Changing
// the margin or that height means changing this too.
constexpr float kProgressTop = 152;
constexpr float kScoreInset = 28;
constexpr float kLabelWidth = 170;
// The label ends at 24 + 170 = 194, so a left inset of 200 starts the segments 6 pixels after it.
constexpr engine::LayoutPadding kSegmentsInset{200, 24, 20, 20};
constexpr float kSegmentSpacing = 6;
constexpr engine::Color kBadgeColor{0, 0, 0, 0.5f};
constexpr engine::Color kBestColor{1, 1, 1, 0.85f};
constexpr engine::Color kSegmentAhead{1, 1, 1, 0.25f};

engine::RectTransform* Child(engine::Transform& parent, const std::string& name) {
  engine::GameObject* o = parent.gameObject().engine().CreateObject(name, &parent);
  return o->AddComponent<engine::RectTransform>();
}

// Anchored and pivoted at the parent's top-left corner, `size` large, its
// corner `down` below the top and one margin in from the left.
engine::RectTransform* TopLeft(engine::Transform& parent, const std::string& name, Vector2 size, float down) {
  engine::RectTransform* rt = Child(parent, name);
  rt->SetAnchors({0, 1}, {0, 1});
  rt->pivot = {0, 1};
  rt->sizeDelta = size;
  // Canvas y grows upward, so a distance down from the top edge goes in negative.
  rt->anchoredPosition = {kMargen, -down};
  return rt;
}

void RoundedImage(engine::GameObject& o, engine::Color color) {
  auto* img = o.AddComponent<engine::Image>();
  img->sprite = KemuUISprites::Rounded();
  // Slicing keeps the rounded corners their shape when the sprite is stretched to a wide badge.
  img->type = engine::Image::Type::Sliced;
  img->color = color;
  // Badges and segments are only for show; as raycast targets they would catch presses meant for
  // the game beneath.
  img->raycastTarget = false;
}

engine::Text* Line(engine::RectTransform& rt, int size, engine::Color color) {
  auto* t = rt.gameObject().AddComponent<engine::Text>();
  t->fontSize = size;
  t->color = color;
  t->fontStyle = engine::FontStyle::Bold;
  t->alignment = engine::TextAnchor::MiddleLeft;
  t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  t->raycastTarget = false;
  return t;
}

// One of the score badge's two lines: the upper or the lower half, one inset in from each side.
engine::Text* ScoreLine(engine::Transform& badge, const std::string& name, bool upper, int size,
                        engine::Color color) {
  engine::RectTransform* rt = Child(badge, name);
  // The anchors split the badge at half its height and the offsets inset the sides: in a 430 x 116
  // badge each line gets 374 x 58.
  rt->SetAnchors({0, upper ? 0.5f : 0.0f}, {1, upper ? 1.0f : 0.5f});
  rt->SetOffsetMin({kScoreInset, 0});
  rt->SetOffsetMax({-kScoreInset, 0});
  engine::Text* t = Line(*rt, size, color);
  // A very long score is cut with an ellipsis rather than running out of the badge.
  t->ellipsis = true;
  return t;
}

// Steps before the shown one, the shown one, and those ahead get three colors: with 3 shown of 5,
// segments 1 and 2 take Amarillo, 3 takes Naranja, 4 and 5 the faint white.
engine::Color SegmentColor(int index, int shown) {
  if (index < shown) return KeMuBrandColors::Amarillo;
  return index == shown ? KeMuBrandColors::Naranja : kSegmentAhead;
}

}  // namespace

MinigameChrome::MinigameChrome(std::function<void()> onClose) {
  engine::Engine& engine = engine::Engine::Current();
  engine::GameObject* root = engine.CreateObject("MinigameChromeCanvas");
  engine.DontDestroyOnLoad(root);
  KemuOverlayCanvas::Agregar(*root, MinigameUIKit::ChromeSortOrder, kReferencia);
  root_ = root;

  engine::RectTransform* safe = Child(root->transform(), "SafeArea");
  safe->StretchToParent();
  safe->gameObject().AddComponent<SafeAreaFitter>()->Apply();
  // Parent of the button and both badges, so their margins count from the safe area and not from
  // the screen edge.
  engine::Transform& area = safe->transform();

  auto* close = KemuUISprites::CreateRoundCloseButton(area, std::move(onClose), MinigameUIKit::CloseButtonSize);
  auto* closeRt = close->GetComponent<engine::RectTransform>();
  // Anchor and pivot both sit in the top-right corner, so the negative offsets move the button
  // inward by one margin on each axis.
  closeRt->SetAnchors({1, 1}, {1, 1});
  closeRt->pivot = {1, 1};
  closeRt->anchoredPosition = {-kMargen, -kMargen};

  engine::RectTransform* score = TopLeft(area, "ScoreBadge", kScoreBadge, kMargen);
  RoundedImage(score->gameObject(), kBadgeColor);
  current_ = ScoreLine(score->transform(), "CurrentText", true, 36, KeMuBrandColors::Amarillo);
  best_ = ScoreLine(score->transform(), "BestText", false, 28, kBestColor);

  engine::RectTransform* progress = TopLeft(area, "ProgressBadge", kProgressBadge, kProgressTop);
  RoundedImage(progress->gameObject(), kBadgeColor);
  progress_ = &progress->gameObject();
  engine::RectTransform* label = Child(progress->transform(), "Label");
  // Anchored along the whole left edge: the height follows the badge, so sizeDelta adds 0 to it
  // and sets only the width.
  label->SetAnchors({0, 0}, {0, 1});
  label->pivot = {0, 0.5f};
  label->sizeDelta = {kLabelWidth, 0};
  label->anchoredPosition = {kMargen, 0};
  label_ = Line(*label, 28, KeMuBrandColors::TextoSobreBoton);

  engine::RectTransform* segments = Child(progress->transform(), "Segments");
  segments->StretchToParent();
  // The minimum offset counts from the bottom-left corner and the maximum from the top-right,
  // which is why right and top are negated.
  segments->SetOffsetMin({kSegmentsInset.left, kSegmentsInset.bottom});
  segments->SetOffsetMax({-kSegmentsInset.right, -kSegmentsInset.top});
  auto* row = segments->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  row->spacing = kSegmentSpacing;
  row->childAlignment = engine::TextAnchor::MiddleCenter;
  segments_ = segments;
}

void MinigameChrome::ShowScore(int score) {
  if (!current_ || !best_) return;
  // Both texts come from the session score; the parameter only decides the punch.
  current_->text = UIStrings::Format("minijuego.puntaje_actual", {std::to_string(MinigameSessionScore::Current())});
  best_->text = UIStrings::Format("minijuego.mejor_puntaje", {std::to_string(MinigameSessionScore::Best())});
  // An event that leaves the score unchanged, such as the one from SetContext, refreshes the texts
  // without a punch.
  if (shownScore_ && *shownScore_ != score) MinigameUIKit::PunchScale(current_->rectTransform());
  shownScore_ = score;
}

void MinigameChrome::ShowProgress() const {
  if (!progress_ || !label_ || !segments_) return;
  const int total = MinigameProgress::Total();
  // Returning here also guarantees a total of at least 1 below, which the clamp needs for its
  // range.
  if (total <= 0) {
    progress_->SetActive(false);
    return;
  }
  progress_->SetActive(true);
  // Keeps the label and segments within the steps: with a total of 5, a current of 0 shows as 1
  // and a current of 7 as 5.
  const int shown = std::clamp(MinigameProgress::Current(), 1, total);
  label_->text = UIStrings::Format(MinigameProgress::LabelKey(), {std::to_string(shown), std::to_string(total)});

  engine::Transform& row = segments_->transform();
  engine::Engine& engine = row.gameObject().engine();
  // A copy, so the loop does not depend on the row's own list while its objects are being
  // destroyed.
  const std::vector<engine::Transform*> old = row.children();
  for (engine::Transform* t : old) engine.Destroy(&t->gameObject());
  // Counts from 1, like the shown step that SegmentColor compares it with.
  for (int i = 1; i <= total; ++i) {
    engine::RectTransform* seg = Child(row, "Seg" + std::to_string(i));
    RoundedImage(seg->gameObject(), SegmentColor(i, shown));
  }
  // The old segments go at the end of the frame; until then the row leaves them out.
  engine::LayoutRebuilder::ForceRebuild(*segments_);
}

}  // namespace kemu
