/*
 * Runs the panel's and the portrait's animations as routines started by dialogue manager events.
 * Show measures its path from the recorded rest position, while Hide starts from wherever the
 * panel stands. Both share one handle, so the later event takes over. Start must record the rest
 * position before the first Bind.
 */
#include "game/dialogue/dialogue_animator.h"

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

// The eased share of an animation `t` seconds into `duration`.
float Eased(float t, float duration) { return engine::SmoothStep01(engine::Clamp01(t / duration)); }

float FrameTime() { return static_cast<float>(engine::Time::deltaTime()); }

void TakePointers(engine::CanvasGroup* group, bool take) {
  if (!group) return;
  group->interactable = take;
  group->blocksRaycasts = take;
}

void SetAlpha(engine::CanvasGroup* group, float alpha) {
  if (group) group->alpha = alpha;
}

}  // namespace

void DialogueAnimator::Awake() {
  _rt = engine::Ref<engine::RectTransform>(gameObject().GetComponent<engine::RectTransform>());
  if (!panelGroup.get()) panelGroup = engine::Ref<engine::CanvasGroup>(gameObject().GetComponent<engine::CanvasGroup>());
  SetAlpha(panelGroup.get(), 0);
}

void DialogueAnimator::Start() {
  // Taken before Bind, because a show moves the panel and this would then record a displaced
  // position.
  _basePos = Position();
  _started = true;
  Bind();
}

// Enabling binds again only after the start, which took the rest position first.
void DialogueAnimator::OnEnable() {
  if (_started) Bind();
}

void DialogueAnimator::OnDisable() { Unbind(); }

// From scratch, so each listener is held once, on the manager that lives now.
void DialogueAnimator::Bind() {
  DialogueManager* m = DialogueManager::Instance();
  if (!m) return;
  Unbind();
  _boundTo = engine::Ref<DialogueManager>(m);
  _startedSub = m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef&) { StartShow(); });
  _endedSub = m->OnDialogueEnded.Subscribe([this](const CharacterDialogueRef&) { StartHide(); });
  _lineStartedSub = m->OnLineStarted.Subscribe([this](int, const DialogueLine&) { StartPortraitDip(); });
}

void DialogueAnimator::Unbind() {
  if (DialogueManager* m = _boundTo.get()) {
    m->OnDialogueStarted.Unsubscribe(_startedSub);
    m->OnDialogueEnded.Unsubscribe(_endedSub);
    m->OnLineStarted.Unsubscribe(_lineStartedSub);
  }
  _boundTo.Reset();
}

engine::Vector2 DialogueAnimator::Position() const {
  const engine::RectTransform* rt = _rt.get();
  return rt ? rt->anchoredPosition : engine::Vector2{};
}

void DialogueAnimator::SetPosition(engine::Vector2 position) {
  if (engine::RectTransform* rt = _rt.get()) rt->anchoredPosition = position;
}

void DialogueAnimator::StartShow() {
  // Both panel routines write alpha and position, so the running one must stop before the other
  // starts.
  StopRoutine(_panelAnim);
  if (panelGroup.get()) _panelAnim = StartRoutine(Show());
}

void DialogueAnimator::StartHide() {
  StopRoutine(_panelAnim);
  if (panelGroup.get()) _panelAnim = StartRoutine(Hide());
}

void DialogueAnimator::StartPortraitDip() {
  const engine::Image* portrait = portraitImage.get();
  if (!portrait || !portrait->gameObject().activeInHierarchy()) return;
  StopRoutine(_portraitAnim);
  _portraitAnim = StartRoutine(PortraitDip());
}

engine::Routine DialogueAnimator::Show() {
  TakePointers(panelGroup.get(), false);
  // A duration of 0 or less skips the loop, so Eased never divides by zero here, and the lines
  // after it set the end state at once.
  for (float t = 0; t < showDuration;) {
    t += FrameTime();
    const float s = Eased(t, showDuration);
    SetAlpha(panelGroup.get(), s);
    // Half way, at 0.125 s of 0.25, s is 0.5: alpha is 0.5 and the panel is 20 of its 40 units
    // below rest.
    SetPosition({_basePos.x, _basePos.y - slideDistance * (1 - s)});
    co_await engine::NextFrame{};
  }
  SetAlpha(panelGroup.get(), 1);
  SetPosition(_basePos);
  TakePointers(panelGroup.get(), true);
}

engine::Routine DialogueAnimator::Hide() {
  engine::CanvasGroup* group = panelGroup.get();
  TakePointers(group, false);
  const float fromAlpha = group ? group->alpha : 0;
  // A show cut at alpha 0.5 and 20 units below rest fades on from there and sinks to 60 below. The
  // position is not restored here; the next Show sets it from _basePos, so offsets do not add up.
  const engine::Vector2 from = Position();
  for (float t = 0; t < hideDuration;) {
    t += FrameTime();
    const float s = Eased(t, hideDuration);
    SetAlpha(panelGroup.get(), fromAlpha * (1 - s));
    SetPosition({from.x, from.y - s * slideDistance});
    co_await engine::NextFrame{};
  }
  SetAlpha(panelGroup.get(), 0);
}

engine::Routine DialogueAnimator::PortraitDip() {
  const float half = portraitFade / 2;
  const engine::Color rest = portraitImage.get() ? portraitImage->color : engine::Color::white();
  const auto setAlpha = [this, rest](float alpha) {
    // Only alpha changes; the tint stays the one the portrait had when the dip began.
    if (engine::Image* portrait = portraitImage.get()) portrait->color = rest.withAlpha(alpha);
  };
  for (float t = 0; t < half;) {
    t += FrameTime();
    setAlpha(1 - engine::Clamp01(t / half));
    co_await engine::NextFrame{};
  }
  for (float t = 0; t < half;) {
    t += FrameTime();
    setAlpha(engine::Clamp01(t / half));
    co_await engine::NextFrame{};
  }
  // Full alpha whatever `rest` had, since a dip cut short by a new line leaves the portrait partly
  // faded.
  setAlpha(1);
}

}  // namespace kemu
