/*
 * Checks what one engine frame does by stepping a small world and comparing a log of strings with
 * the exact sequence expected. A recording component, phase hooks, focus listeners and routines
 * write into one vector owned by the test, so the order of its entries is the order of execution
 * across them. Tests of frame order often step once to get Start out of the way, clear the log,
 * then step again and compare. Others cover sibling order, destruction, clocks and lookup, and the
 * last one carries preferences from one world to the next.
 */
#include "engine/scene/engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// Records every callback with its component's label.
struct Recorder : Component {
  Recorder(std::vector<std::string>* log, std::string label, int order = 0)
      : log_(log), label_(std::move(label)), order_(order) {}
  // Lower values update earlier: -1000 comes before the default 0, and 100 after it.
  int executionOrder() const override { return order_; }
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override { Add("Update"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void Add(const std::string& what) { log_->push_back(label_ + "." + what); }
  // Not owned, and written through without a check, so the vector has to outlive the component.
  std::vector<std::string>* log_;
  std::string label_;
  int order_;
};

TEST(EngineFrameTest, PhasesRunInContractOrder) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  auto* rec = w.engine().CreateObject("a")->AddComponent<Recorder>(&log, "a");
  w.engine().AddPhaseHook(FramePhase::Input, [&] { log.push_back("input"); });
  w.engine().AddPhaseHook(FramePhase::AsyncOperations, [&] { log.push_back("async"); });
  w.engine().AddPhaseHook(FramePhase::BeforeRender, [&] { log.push_back("beforeRender"); });
  // The log is passed as a parameter because parameters are copied into the coroutine's frame. A
  // capture would live in the lambda object, a temporary that is gone at the end of this
  // statement, before the routine resumes.
  rec->StartRoutine([](std::vector<std::string>* l) -> Routine {
    co_await NextFrame();
    l->push_back("routine");
    co_await EndOfFrame();
    l->push_back("endOfFrame");
  }(&log));
  // AddComponent wakes and enables the component on the spot, while Start waits for the first
  // step.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  log.clear();
  w.Step();
  // The NextFrame wait ends between Update and LateUpdate, and the EndOfFrame wait ends after the
  // BeforeRender hook, both within this one step.
  EXPECT_EQ(log, (std::vector<std::string>{"input", "async", "a.Start", "a.Update", "routine", "a.LateUpdate",
                                           "beforeRender", "endOfFrame"}));
}

// Focus changes reported between frames reach listeners in the next frame,
// in order, right after the input hooks; repeats of the current state drop.
TEST(EngineFrameTest, FocusChangesAreRaisedInOrderInTheNextInputPhase) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  w.engine().CreateObject("a")->AddComponent<Recorder>(&log, "a");
  w.engine().AddPhaseHook(FramePhase::Input, [&] { log.push_back("input"); });
  w.engine().AddPhaseHook(FramePhase::AsyncOperations, [&] { log.push_back("async"); });
  w.engine().applicationFocus.Subscribe([&](bool has) { log.push_back(has ? "focus+" : "focus-"); });
  // Sits between two logging listeners: the "after" entries expected below show that its exception
  // neither stops later listeners nor leaves Step.
  w.engine().applicationFocus.Subscribe([](bool) { throw std::runtime_error("listener bug"); });
  w.engine().applicationFocus.Subscribe([&](bool has) { log.push_back(has ? "after+" : "after-"); });
  // Uses up Start, so that the steps below log just Update and LateUpdate for the component.
  w.Step();
  EXPECT_TRUE(w.engine().applicationFocused()) << "the app starts focused";

  struct Case {
    std::vector<bool> reported;
    std::vector<std::string> raised;
    bool focusedAfter;
  };
  // The cases share one world, so each begins with the focus the one before left. The second ends
  // unfocused, which makes the leading true of the third a real change: three changes, two logging
  // listeners, six entries.
  const Case cases[] = {
      {{true}, {}, true},  // already focused
      {{false, false}, {"focus-", "after-"}, false},
      {{true, false, true}, {"focus+", "after+", "focus-", "after-", "focus+", "after+"}, true},
      {{false, true}, {"focus-", "after-", "focus+", "after+"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.reported));
    for (bool has : c.reported) w.engine().SetApplicationFocus(has);
    // Cleared after the reports and before the step, so an event raised directly by
    // SetApplicationFocus would be missing from the comparison and fail it.
    log.clear();
    w.Step();
    std::vector<std::string> expected{"input"};
    expected.insert(expected.end(), c.raised.begin(), c.raised.end());
    expected.insert(expected.end(), {"async", "a.Update", "a.LateUpdate"});
    EXPECT_EQ(log, expected);
    EXPECT_EQ(w.engine().applicationFocused(), c.focusedAfter);
  }
}

TEST(EngineFrameTest, HookAddedWhileItsPhaseRunsWaitsForTheNextRound) {
  TestWorld w;
  std::vector<std::string> log;
  bool added = false;
  w.engine().AddPhaseHook(FramePhase::Input, [&] {
    log.push_back("first");
    // Keeps the second step from adding another 64 hooks.
    if (added) return;
    added = true;
    // Enough new hooks to move a vector's storage under the running one.
    for (int i = 0; i < 64; ++i)
      w.engine().AddPhaseHook(i == 0 ? FramePhase::Input : FramePhase::EndOfFrame, [&, i] {
        // The index is captured by value since the loop variable is gone when the hook runs. One
        // of the 64 hooks joins the Input phase and logs; the other 63 go to EndOfFrame and stay
        // silent.
        if (i == 0) log.push_back("added");
      });
    // Reads the captured reference after the additions, so the running closure must have survived
    // them.
    log.push_back("first still running");
  });
  w.engine().AddPhaseHook(FramePhase::Input, [&] { log.push_back("second"); });
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first still running", "second"}));
  log.clear();
  w.Step();
  // The new hook was registered after "second", so it also runs after it.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "added"}));
}

TEST(EngineFrameTest, RemovedPhaseHooksAreNotCalledAgain) {
  TestWorld w;
  std::vector<std::string> log;
  Engine& e = w.engine();
  // Declared ahead of the hooks because they capture these by reference: the ids are assigned when
  // AddPhaseHook returns and read later, during Step.
  PhaseHookId later = 0, self = 0;
  const PhaseHookId gone = e.AddPhaseHook(FramePhase::Input, [&] { log.push_back("gone"); });
  e.AddPhaseHook(FramePhase::Input, [&] {
    log.push_back("remover");
    // The second step repeats this call with an id that is already removed, which must change
    // nothing.
    e.RemovePhaseHook(later);  // further on in this same walk
  });
  self = e.AddPhaseHook(FramePhase::Input, [&] {
    log.push_back("once");
    // Removes the hook that is running at this moment; it still logs this once.
    e.RemovePhaseHook(self);
  });
  later = e.AddPhaseHook(FramePhase::Input, [&] { log.push_back("later"); });
  e.AddPhaseHook(FramePhase::Input, [&] { log.push_back("last"); });
  e.RemovePhaseHook(gone);
  w.Step();
  // "last" shows that dropping the running hook and one ahead of it does not make the walk skip
  // the others.
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "once", "last"}));
  log.clear();
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "last"}));
}

TEST(EngineFrameTest, SiblingIndexReadsSetsAndClamps) {
  TestWorld w;
  Engine& e = w.engine();
  Transform& parent = e.CreateObject("parent")->transform();
  std::vector<Transform*> kids;
  // Creation order gives a, b and c the indices 0, 1 and 2.
  for (const char* name : {"a", "b", "c"}) kids.push_back(&e.CreateObject(name, &parent)->transform());
  auto names = [&] {
    std::string out;
    for (int i = 0; i < parent.childCount(); ++i) out += parent.GetChild(i)->gameObject().name();
    return out;
  };
  EXPECT_EQ(kids[2]->GetSiblingIndex(), 2);
  EXPECT_EQ(parent.GetSiblingIndex(), -1) << "the scene root keeps no order";
  // The array keeps naming the same objects wherever they move: kids[2] is c throughout, so this
  // puts c in front and shifts a and b back.
  kids[2]->SetSiblingIndex(0);
  EXPECT_EQ(names(), "cab");
  // Past the end means the last place, so c returns behind a and b.
  kids[2]->SetSiblingIndex(99);
  EXPECT_EQ(names(), "abc");
  // Below zero means the first place: b moves ahead of a.
  kids[1]->SetSiblingIndex(-5);
  EXPECT_EQ(names(), "bac");
  e.CreateObjectAt("x", &parent, 1);
  EXPECT_EQ(names(), "bxac");
  // With four children present, 40 is clamped to the end and y is appended.
  e.CreateObjectAt("y", &parent, 40);
  EXPECT_EQ(names(), "bxacy");
}

TEST(EngineFrameTest, UpdatesFollowExecutionOrderThenCreation) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  // The creation order differs from the expected one on purpose: late (100) is made first and
  // first (-1000) second. Recorders b and c tie at 0, so their creation order decides.
  w.engine().CreateObject("late")->AddComponent<Recorder>(&log, "late", 100);
  w.engine().CreateObject("first")->AddComponent<Recorder>(&log, "first", -1000);
  w.engine().CreateObject("b")->AddComponent<Recorder>(&log, "b");
  w.engine().CreateObject("c")->AddComponent<Recorder>(&log, "c");
  w.Step();
  log.clear();
  w.Step();
  std::vector<std::string> updates;
  for (auto& l : log)
    if (l.ends_with(".Update")) updates.push_back(l);
  EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "b.Update", "c.Update", "late.Update"}));
}

// Creates an object with a Recorder from inside its own Update, to show how a component that
// appears during the update walk is treated.
struct Spawner : Component {
  std::vector<std::string>* log;
  explicit Spawner(std::vector<std::string>* l) : log(l) {}
  // Without this flag each frame would add another child, and the second step would log a fresh
  // Awake.
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    spawned = true;
    gameObject().engine().CreateObject("child")->AddComponent<Recorder>(log, "new");
  }
};

TEST(EngineFrameTest, ComponentAddedDuringUpdateStartsNextFrame) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  w.engine().CreateObject("s")->AddComponent<Spawner>(&log);
  w.Step();
  // LateUpdate is missing too, although that phase follows the Update that created the component:
  // it joins no phase before its Start.
  EXPECT_EQ(log, (std::vector<std::string>{"new.Awake", "new.OnEnable"}));
  log.clear();
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"new.Start", "new.Update", "new.LateUpdate"}));
}

TEST(EngineFrameTest, DestroyTakesEffectAtEndOfFrameAndRefsGoEmpty) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  GameObject* obj = w.engine().CreateObject("victim");
  auto* rec = obj->AddComponent<Recorder>(&log, "v");
  // Never destroyed by name: it goes with its parent, which childRef checks.
  GameObject* child = w.engine().CreateObject("child", &obj->transform());
  Ref<GameObject> objRef(obj), childRef(child);
  Ref<Recorder> recRef(rec);
  // Copied now, because obj points to a destroyed object after the next step.
  const ObjectId oldId = obj->id();
  w.Step();
  w.engine().Destroy(obj);
  EXPECT_TRUE(objRef.isValid());  // still there until the end of the frame
  // Lookup by name drops the object as soon as it is marked, while references to it still hold.
  EXPECT_EQ(w.engine().Find("victim"), nullptr);
  log.clear();
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"v.OnDisable", "v.OnDestroy"}));  // no Update once marked
  EXPECT_FALSE(objRef.isValid());
  EXPECT_FALSE(childRef.isValid());
  EXPECT_FALSE(recRef.isValid());
  EXPECT_GT(w.engine().CreateObject("next")->id(), oldId);  // ids are never reused
}

// OnDestroy pairs with Awake: a component that never woke is destroyed without
// a callback, however it goes; one that woke and was deactivated since gets
// its OnDestroy alone (it was disabled already).
TEST(EngineFrameTest, OnlyAwokenComponentsGetOnDestroy) {
  enum class Way { DestroyObject, DestroyComponent, DestroyImmediate, DestroyParent, Shutdown };
  struct Case {
    const char* name;
    Way way;
    bool inactiveParent;  // inactive through its parent, not itself
    bool awokeFirst;      // active for a frame before being deactivated
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"object destroyed", Way::DestroyObject, false, false, {}},
      {"component destroyed", Way::DestroyComponent, false, false, {}},
      {"destroyed at once", Way::DestroyImmediate, false, false, {}},
      {"under an inactive parent", Way::DestroyParent, true, false, {}},
      {"engine shut down", Way::Shutdown, false, false, {}},
      {"awoke, then deactivated", Way::DestroyObject, false, true, {"c.OnDestroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;  // outlives the world, whose shutdown still logs
    {
      TestWorld w;
      GameObject* parent = w.engine().CreateObject("parent");
      GameObject* obj = w.engine().CreateObject("obj", &parent->transform());
      // Picks what gets switched off: the object itself, or its parent so that the object is
      // inactive through the hierarchy alone.
      GameObject* inactive = c.inactiveParent ? parent : obj;
      // Comes before AddComponent, so the Recorder is added to an inactive object and does not
      // wake.
      if (!c.awokeFirst) inactive->SetActive(false);
      auto* rec = obj->AddComponent<Recorder>(&log, "c");
      if (c.awokeFirst) {
        w.Step();
        inactive->SetActive(false);
      }
      // Drops the callbacks of the setup, including the OnDisable of the case that awoke first, so
      // that what remains comes from the destruction.
      log.clear();
      switch (c.way) {
        case Way::DestroyObject:
          w.engine().Destroy(obj);
          break;
        case Way::DestroyComponent:
          w.engine().Destroy(rec);
          break;
        case Way::DestroyImmediate:
          w.engine().DestroyImmediate(obj);
          break;
        case Way::DestroyParent:
          w.engine().Destroy(parent);
          break;
        // Nothing is destroyed here; the end of the enclosing block takes the world down with the
        // object still in it.
        case Way::Shutdown:
          break;
      }
      // Carries out the destructions that Destroy put off to the end of the frame.
      w.Step();
    }
    // Compared after the world is gone, so callbacks made during its shutdown are in the log as
    // well.
    EXPECT_EQ(log, c.expected);
  }
}

TEST(EngineFrameTest, DeactivationDisablesAndStopsRoutinesReactivationEnables) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  GameObject* parent = w.engine().CreateObject("p");
  GameObject* child = w.engine().CreateObject("c", &parent->transform());
  auto* rec = child->AddComponent<Recorder>(&log, "c");
  int ticks = 0;
  // Loops for ever, so a tick count that stands still means the routine was stopped from outside.
  rec->StartRoutine([](int* t) -> Routine {
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  }(&ticks));
  w.Step();
  log.clear();
  // Switches off just the parent; the child follows through the hierarchy.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The routine is gone at once, without waiting for a step.
  EXPECT_EQ(w.engine().routines().CountOf(rec), 0u);
  const int before = ticks;
  w.StepFrames(3);
  EXPECT_EQ(ticks, before);
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
  log.clear();
  parent->SetActive(true);
  // Reactivation enables immediately and repeats neither Awake nor Start.
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnEnable"}));
}

TEST(EngineFrameTest, ClocksCapGameDeltaButNotUnscaled) {
  TestWorld w;
  w.Step(0.5);
  EXPECT_DOUBLE_EQ(Time::unscaledDeltaTime(), 0.5);
  // The step of 0.5 s exceeds the cap of a third of a second, so game time receives about 0.333
  // while the unscaled delta keeps the full 0.5.
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.5);
  w.clock().Advance(0.25);  // real time moves between frames; frame times do not
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.5);
  // This clock is read live: 0.5 from the step plus the 0.25 advanced since.
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.75);
}

TEST(EngineFrameTest, FindByNameTagAndType) {
  std::vector<std::string> log;  // outlives the world, whose shutdown still logs
  TestWorld w;
  GameObject* map = w.engine().CreateObject("Map");
  map->SetTag("Map");
  map->AddComponent<Recorder>(&log, "m");
  GameObject* hidden = w.engine().CreateObject("Hidden");
  hidden->AddComponent<Recorder>(&log, "h");
  hidden->SetActive(false);
  EXPECT_EQ(w.engine().FindWithTag("Map"), map);
  EXPECT_EQ(w.engine().Find("Hidden"), nullptr);
  // Inactive objects are left out by default; passing true below brings the hidden one back,
  // making two.
  EXPECT_EQ(w.engine().FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(w.engine().FindObjectsOfType<Recorder>(true).size(), 2u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(EngineServicesTest, PreferencesSurviveARestartOnTheSameDevice) {
  // Declared outside both worlds, so the folder is still there when the second one reads it.
  kemu::test::TempFolder device;
  {
    kemu::test::TestWorld first(kemu::test::TestWorldOptions{.dataPath = device.path()});
    Prefs::SetInt("kemu_test_value", 42);
    ASSERT_TRUE(Prefs::Save());
    // Set after the explicit Save, so it reaches the second world through the save at quit alone.
    Prefs::SetString("kemu_test_after", "kept by the quit save");
  }  // quitting saves the store
  kemu::test::TestWorld second(kemu::test::TestWorldOptions{.dataPath = device.path()});
  EXPECT_EQ(Prefs::GetInt("kemu_test_value"), 42);
  EXPECT_EQ(Prefs::GetString("kemu_test_after"), "kept by the quit save");
}

}  // namespace
}  // namespace engine
