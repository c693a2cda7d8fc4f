/*
 * Turns a frame's touches and left mouse button into presses, and routes each press to a control,
 * to pointer handlers, or to a document when no canvas element is hit. A hook in the input phase
 * calls Process on the first enabled system; Process refreshes the hover and then feeds
 * PointerDown, PointerMoved, PointerUp and PointerCancelled. These share presses_, where an entry
 * lives from the press to its release or cancellation and remembers its targets. Targets are
 * mostly kept as Refs because callbacks may destroy objects while a pointer is held.
 */
#include "engine/ui/canvas/event_system.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/pointer_handler.h"
#include "engine/ui/canvas/selectable.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "engine/ui/document/document_panel.h"
#include "engine/ui/document/shown_documents.h"
#include "engine/ui/document/ui_document.h"

namespace engine {
namespace {

// The mouse as a pointer of its own, apart from every finger id.
constexpr int kMousePointer = -1;

// The enabled systems of one engine, in order of enabling, and the input
// phase hook that hands the frame's input to the first of them.
class EventSystems : public EngineModuleState {
 public:
  explicit EventSystems(Engine& engine) {
    Input::For(engine);  // its hook first: the input settles before it is read
    // first() is asked again every frame, so when the current system is disabled the next one in
    // the list takes over without further setup.
    engine.AddPhaseHook(FramePhase::Input, [this, &engine] {
      if (EventSystem* system = first()) system->Process(Input::For(engine));
    });
  }

  EventSystem* first() const { return enabled.empty() ? nullptr : enabled.front(); }

  // Bare pointers: OnEnable adds a system and OnDisable removes it. The order matters, as the
  // front entry is the current system.
  std::vector<EventSystem*> enabled;
};

GameObject* TopmostHit(Engine& engine, Vector2 point) {
  const auto hits = UIHitTest::RaycastAll(engine, point);
  return hits.empty() ? nullptr : &hits.front()->gameObject();
}

// Only the topmost element is asked for a control at or above it, so a plain image lying over a
// button hides that button from the pointer.
Selectable* ControlUnder(Engine& engine, Vector2 point) {
  GameObject* top = TopmostHit(engine, point);
  return top ? top->GetComponentInParent<Selectable>() : nullptr;
}

bool HasPointerHandler(const GameObject& object) {
  for (const auto& c : object.components())
    if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
  return false;
}

// Climbs from the hit element to the nearest object with an enabled handler. This can be another
// object than the control's, and one may exist without the other.
GameObject* PointerHandlerObject(GameObject* top) {
  for (Transform* t = top ? &top->transform() : nullptr; t; t = t->parent())
    if (HasPointerHandler(t->gameObject())) return &t->gameObject();
  return nullptr;
}

// Every enabled handler on `object` hears `event`, each in isolation. Indexed,
// and the object re-checked, because a handler may add components or destroy
// the object at once.
void TellPointerHandlers(const Ref<GameObject>& object, const PointerEventData& event, bool down) {
  const char* what = down ? "OnPointerDown" : "OnPointerUp";
  for (std::size_t i = 0; object.get() && i < object->components().size(); ++i) {
    Component* c = object->components()[i].get();
    auto* handler = c->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
    if (!handler) continue;
    try {
      if (down)
        handler->OnPointerDown(event);
      else
        handler->OnPointerUp(event);
    } catch (const std::exception& ex) {
      Log::Error(std::string("[EventSystem] ") + what + " of '" + c->name() + "' failed: " + ex.what());
    } catch (...) {
      Log::Error(std::string("[EventSystem] ") + what + " of '" + c->name() + "' failed.");
    }
  }
}

}  // namespace

EventSystem* EventSystem::current(Engine& engine) {
  const EventSystems* systems = engine.FindModuleState<EventSystems>();
  return systems ? systems->first() : nullptr;
}

void EventSystem::OnEnable() { gameObject().engine().ModuleState<EventSystems>().enabled.push_back(this); }

void EventSystem::OnDisable() {
  if (auto* systems = gameObject().engine().FindModuleState<EventSystems>()) std::erase(systems->enabled, this);
  presses_.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* before = selected_.get();
  // The comparison lets a field that is pressed again keep its focus.
  if (before && before != object)
    if (auto* field = before->GetComponent<InputField>()) field->DeactivateInputField();
  selected_ = object;
}

bool EventSystem::IsPressing(const Selectable& control) const {
  return std::any_of(presses_.begin(), presses_.end(),
                     [&control](const Press& p) { return p.control.get() == &control; });
}

void EventSystem::UpdateHover(const Input& input) {
  if (input.mouseAsTouch || !input.mousePresent) {
    hovered_ = {};
    // Forces a fresh lookup when the mouse comes back, even at the point where it was last seen.
    hoverLooked_ = false;
    return;
  }
  const Vector2 point = input.mousePosition();
  const bool buttonChanged = input.GetMouseButtonDown(MouseButton::Left) || input.GetMouseButtonUp(MouseButton::Left);
  // Saves a raycast in frames where the mouse rests. A button change still looks again, since a
  // click may have opened or closed something under the same point.
  if (hoverLooked_ && point == hoverPoint_ && !buttonChanged) return;
  hovered_ = Ref<Selectable>(ControlUnder(gameObject().engine(), point));
  hoverPoint_ = point;
  hoverLooked_ = true;
}

void EventSystem::Process(Input& input) {
  UpdateHover(input);
  for (const Touch& touch : input.touches()) {
    if (touch.phase == TouchPhase::Began) PointerDown(touch.fingerId, touch.position);
    if (touch.phase == TouchPhase::Moved) PointerMoved(touch.fingerId, touch.position);
    if (touch.phase == TouchPhase::Ended) PointerUp(touch.fingerId, touch.position);
    if (touch.phase == TouchPhase::Cancelled) PointerCancelled(touch.fingerId);
  }
  if (input.mouseAsTouch || !input.mousePresent) return;  // a driven finger is among the touches
  if (input.GetMouseButtonDown(MouseButton::Left)) PointerDown(kMousePointer, input.mousePosition());
  else if (input.GetMouseButton(MouseButton::Left)) PointerMoved(kMousePointer, input.mousePosition());
  // Not part of the else chain above: a button that goes down and up within one frame gives
  // PointerDown and then PointerUp, so a quick click still taps.
  if (input.GetMouseButtonUp(MouseButton::Left)) PointerUp(kMousePointer, input.mousePosition());
}

void EventSystem::PointerDown(int pointer, Vector2 point) {
  // Ends a press of the same pointer whose release never arrived. FindPress returns the first
  // match, so a leftover entry would shadow the new one.
  PointerCancelled(pointer);
  Engine& engine = gameObject().engine();
  GameObject* top = TopmostHit(engine, point);
  Selectable* control = top ? top->GetComponentInParent<Selectable>() : nullptr;
  // Must come before the control's OnPointerDown: the field selected before loses its focus first,
  // and then a pressed input field takes its own.
  SetSelectedGameObject(control ? &control->gameObject() : nullptr);
  // Both Refs are made before any callback runs, because OnPointerDown may destroy either object.
  const Ref<GameObject> handlers(PointerHandlerObject(top));
  const Ref<Selectable> pressed(control);
  if (control) control->OnPointerDown(point);
  TellPointerHandlers(handlers, {pointer, point}, true);
  Press press{pointer, pressed, {}, nullptr, handlers, point};
  // From here top is only compared with null, as the callbacks above may have destroyed what it
  // points to.
  if (top == nullptr) {
    const ShownDocuments::Hit hit = ShownDocuments::For(engine).TopmostAt(point);
    press.document = Ref<UIDocument>(hit.document);
    press.element = hit.element;
  }
  presses_.push_back(press);
}

std::vector<EventSystem::Press>::iterator EventSystem::FindPress(int pointer) {
  return std::find_if(presses_.begin(), presses_.end(), [pointer](const Press& p) { return p.pointer == pointer; });
}

void EventSystem::PointerMoved(int pointer, Vector2 point) {
  const auto press = FindPress(pointer);
  if (press == presses_.end()) return;
  // Stored before OnDrag, so the entry is not touched again after the control's code has run.
  // PointerCancelled reports this point.
  press->lastPoint = point;
  if (Selectable* control = press->control.get()) control->OnDrag(point);
}

void EventSystem::PointerUp(int pointer, Vector2 point) {
  const auto press = FindPress(pointer);
  if (press == presses_.end()) return;
  Selectable* pressed = press->control.get();
  UIDocument* document = press->document.get();
  const VisualElement* element = press->element;
  const Ref<GameObject> handlers = press->handlers;
  // The targets are copied out first because erasing invalidates the iterator. The entry goes
  // before the callbacks run, so IsPressing no longer counts this pointer when they ask.
  presses_.erase(press);
  TellPointerHandlers(handlers, {pointer, point}, false);
  Engine& engine = gameObject().engine();
  // The control is looked up afresh at the release point, and pressed serves only for comparison
  // by address.
  if (pressed && ControlUnder(engine, point) == pressed) UIHitTest::Tap(engine, point);
  // The canvas is tested again because an element may have appeared over the point since the
  // press, and the canvas wins over documents.
  if (document == nullptr || element == nullptr || TopmostHit(engine, point) != nullptr) return;
  const ShownDocuments::Hit hit = ShownDocuments::For(engine).TopmostAt(point);
  if (hit.document == document && hit.element == element)
    document->panel()->DispatchClick(document->panel()->ScreenPointToPanel(point));
}

void EventSystem::PointerCancelled(int pointer) {
  const auto press = FindPress(pointer);
  if (press == presses_.end()) return;
  const Ref<GameObject> handlers = press->handlers;
  // A cancellation brings no position of its own, so the handlers get the last one seen. Unlike
  // PointerUp, nothing is tapped or clicked afterwards.
  const Vector2 point = press->lastPoint;
  presses_.erase(press);
  TellPointerHandlers(handlers, {pointer, point}, false);
}

}  // namespace engine
