#pragma once
// Animates the dialogue manager's own canvas view: the panel rises from
// `slideDistance` below its rest position and fades in when a dialogue starts,
// sinks and fades out when it ends, and the portrait dips out and back in at
// every new line. Its object carries the panel's canvas group (or
// `panelGroup` names another).
//
// Panel states:
//   invisible -> showing   a dialogue starts (from alpha 0, also when it cuts a hide short)
//   showing   -> shown     `showDuration` has passed: alpha 1, at rest, takes pointers again
//   shown     -> hiding    the dialogue ends (from whatever alpha and position it has)
//   hiding    -> invisible `hideDuration` has passed: alpha 0
// The panel takes no pointers while showing, hiding or invisible after a hide.
// The rest position is the one the panel had when the component started, so a
// show always ends there however often the panel comes and goes.
//
// The panel and the portrait each run one animation at a time: starting one
// stops the one running in its slot. Animations advance once a frame by the
// game clock's frame time, and stop with the component's object.

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"

namespace kemu {

class DialogueManager;

class DialogueAnimator : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> panelGroup;  // the panel's group; absent: the one on this object
  engine::Ref<engine::Image> portraitImage;     // dipped at each line; optional
  float showDuration = 0.25f;                   // seconds
  float hideDuration = 0.2f;                    // seconds
  float portraitFade = 0.15f;                   // seconds of the whole dip, half out and half in
  float slideDistance = 40;                     // canvas units below the rest position

  engine::Vector2 basePos() const { return _basePos; }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Bind();
  void Unbind();
  void StartShow();
  void StartHide();
  void StartPortraitDip();
  void SetPosition(engine::Vector2 position);
  engine::Vector2 Position() const;
  engine::Routine Show();
  engine::Routine Hide();
  engine::Routine PortraitDip();

  engine::Ref<engine::RectTransform> _rt;
  engine::Vector2 _basePos;
  engine::RoutineHandle _panelAnim;
  engine::RoutineHandle _portraitAnim;
  bool _started = false;
  engine::Ref<DialogueManager> _boundTo;
  engine::ListenerId _startedSub = 0;
  engine::ListenerId _endedSub = 0;
  engine::ListenerId _lineStartedSub = 0;
};

}  // namespace kemu
