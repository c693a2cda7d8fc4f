/*
 * Drives the modal kit inside a test engine and records every callback as a string in one log, so
 * that both the count and the order of callbacks can be compared. Opts builds options whose
 * callbacks write to that log, Show opens a modal and returns a shared handle, and the tests then
 * click, type, tap screen points or load scenes. The kit keeps a single current modal that is
 * reached statically, so the tests compare Current() with the handles they hold. A handle outlives
 * its modal: after closing, it is still usable but its Root() is null.
 */
#include "game/ui/kemu_modal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/input_field.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "engine/ui/canvas/vertical_layout_group.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using Handle = std::shared_ptr<KemuModalKit::Handle>;
using engine::GameObject;

// Depth-first search that tests the root itself before its children and returns the first match. A
// null root gives null, so it can be called on the Root() of a closed modal.
GameObject* FindIn(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (engine::Transform* c : root->transform().children())
    if (GameObject* hit = FindIn(&c->gameObject(), name)) return hit;
  return nullptr;
}

struct KemuModalKitTest : ::testing::Test {
  std::vector<std::string> log;  // before the world: shutdown still closes modals
  // Members are destroyed in reverse order of declaration, so the world goes first and an onClosed
  // that runs during its shutdown still finds a live log.
  test::TestWorld w;

  void SetUp() override {
    // Two empty scenes are enough: A is booted, and B exists so that a test can load it and force
    // a scene change.
    for (const char* s : {"A", "B"}) w.engine().scenes().registry().Register(s, [](engine::Engine&, engine::Scene&) {});
    w.engine().Boot("A");
  }

  // The callbacks copy the tag because they run after this call has returned. With tag M and no
  // password text, a press of primary logs "M:primary()".
  KemuModalKit::Options Opts(const std::string& tag) {
    KemuModalKit::Options o;
    o.title = tag;
    o.primaryLabel = "OK";
    o.secondaryLabel = "Otro";
    o.onClosed = [this, tag] { log.push_back(tag + ":closed"); };
    o.onPrimary = [this, tag](const std::string& pw) { log.push_back(tag + ":primary(" + pw + ")"); };
    o.onSecondary = [this, tag](const std::string& pw) { log.push_back(tag + ":secondary(" + pw + ")"); };
    return o;
  }
  // Gives null when the object is absent or has no Button. Tests that click the result directly
  // need the name to exist in the open modal.
  engine::Button* ButtonOf(const Handle& h, const std::string& name) {
    GameObject* o = FindIn(h->Root(), name);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
  int OpenCanvases() {
    int n = 0;
    for (const auto& o : w.engine().objects())
      if (o->name() == "KemuModalCanvas" && o->activeInHierarchy()) ++n;
    return n;
  }
};

TEST_F(KemuModalKitTest, ShowClosesTheOpenModalFirst) {
  auto o = Opts("A");
  // The callback looks at Current() while it runs. The expected entry "A:closed" therefore
  // requires the kit to drop A as current before it calls onClosed, and not to have made B current
  // yet.
  o.onClosed = [this] { log.push_back(KemuModalKit::Current() ? "A:closed while current" : "A:closed"); };
  Handle a = KemuModalKit::Show(o);
  ASSERT_TRUE(a && a->Root());
  EXPECT_EQ(KemuModalKit::Current(), a);

  Handle b = KemuModalKit::Show(Opts("B"));
  EXPECT_EQ(log, (std::vector<std::string>{"A:closed"}));
  EXPECT_EQ(a->Root(), nullptr);
  EXPECT_EQ(KemuModalKit::Current(), b);
  w.Step();
  EXPECT_EQ(OpenCanvases(), 1);
  EXPECT_EQ(KemuModalKit::Show(nullptr), nullptr);
  EXPECT_EQ(KemuModalKit::Current(), b) << "missing options change nothing";
}

// Every way a modal can end runs its onClosed exactly once, also when more
// closers follow in the same frame and on the frames after.
TEST_F(KemuModalKitTest, OnClosedRunsOnceWhateverClosesIt) {
  struct Caso {
    const char* nombre;
    std::function<void(KemuModalKitTest&, const Handle&)> cerrar;
  };
  const std::vector<Caso> casos = {
      {"primary", [](KemuModalKitTest& t, const Handle& h) { t.ButtonOf(h, "PrimaryButton")->Click(); }},
      {"secondary", [](KemuModalKitTest& t, const Handle& h) { t.ButtonOf(h, "SecondaryButton")->Click(); }},
      {"close X", [](KemuModalKitTest& t, const Handle& h) { t.ButtonOf(h, "CloseButton")->Click(); }},
      {"background",
       [](KemuModalKitTest& t, const Handle&) {
         // The point {20, 20} lies outside the card, so the tap lands on the background behind it.
         engine::UIHitTest::Tap(t.w.engine(), {20, 20});
       }},
      {"Close twice",
       [](KemuModalKitTest&, const Handle& h) {
         h->Close();
         h->Close();
       }},
      {"next Show", [](KemuModalKitTest& t, const Handle&) { KemuModalKit::Show(t.Opts("next")); }},
      {"scene change",
       [](KemuModalKitTest& t, const Handle&) {
         t.w.engine().scenes().LoadSceneAsync("B", engine::LoadSceneMode::Single);
         // The load is asynchronous, so frames have to pass before the scene change takes effect.
         t.w.StepFrames(3);
       }},
      {"root destroyed", [](KemuModalKitTest& t, const Handle& h) { t.w.engine().Destroy(h->Root()); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    log.clear();
    Handle h = KemuModalKit::Show(Opts("M"));
    c.cerrar(*this, h);
    w.StepFrames(2);
    // This further Close comes frames after the case has run and must not add a second entry.
    h->Close();
    EXPECT_EQ(Count("M:closed"), 1);
    EXPECT_EQ(h->Root(), nullptr);
    EXPECT_NE(KemuModalKit::Current(), h);
    // After the "next Show" case the modal it opened is still current. Closing it here lets the
    // following case start with none open.
    if (auto rest = KemuModalKit::Current()) rest->Close();
    KemuModalKit::Show(Opts("after"))->Close();
    EXPECT_EQ(Count("M:closed"), 1) << "a later Show must not run it again";
  }
}

TEST_F(KemuModalKitTest, ShowInfoHasOneButtonThatOnlyCloses) {
  Handle h = KemuModalKit::ShowInfo("Aviso", "Texto", [this] { log.push_back("info:closed"); });
  ASSERT_TRUE(h->primaryButton);
  EXPECT_FALSE(h->secondaryButton);
  EXPECT_NE(FindIn(h->Root(), "CloseButton"), nullptr);
  h->primaryButton->Click();
  EXPECT_EQ(log, (std::vector<std::string>{"info:closed"}));
  EXPECT_EQ(h->Root(), nullptr);
}

// Nothing calls Close in this test, so the single callback, the cleared Current() and the null
// Root() must all come from the scene change itself.
TEST_F(KemuModalKitTest, SceneChangeFreesTheKitAtOnce) {
  Handle h = KemuModalKit::Show(Opts("M"));
  w.engine().scenes().LoadSceneAsync("B", engine::LoadSceneMode::Single);
  w.StepFrames(3);
  EXPECT_EQ(Count("M:closed"), 1);
  EXPECT_EQ(KemuModalKit::Current(), nullptr);
  EXPECT_EQ(h->Root(), nullptr);
}

TEST_F(KemuModalKitTest, ButtonsCallThenCloseByTheirFlags) {
  struct Caso {
    const char* boton;
    bool cerrarPrimario, cerrarSecundario;
    std::vector<std::string> esperado;
    bool abierto;
  };
  // In the two rows that stay open, the other button's flag is true, which shows that each button
  // obeys only its own flag. The order matters too: onPrimary runs first, then onPrimaryHandle,
  // then onClosed, and secondary never reaches onPrimaryHandle.
  const std::vector<Caso> casos = {
      {"PrimaryButton", true, true, {"M:primary()", "M:handle", "M:closed"}, false},
      {"PrimaryButton", false, true, {"M:primary()", "M:handle"}, true},
      {"SecondaryButton", true, true, {"M:secondary()", "M:closed"}, false},
      {"SecondaryButton", true, false, {"M:secondary()"}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.boton) + (c.abierto ? " stays" : " closes"));
    log.clear();
    auto o = Opts("M");
    o.closeOnPrimary = c.cerrarPrimario;
    o.closeOnSecondary = c.cerrarSecundario;
    // The handle must still have its root here. If the modal closed before this callback, the log
    // would hold "M:handle gone" and the comparison would fail.
    o.onPrimaryHandle = [this](const Handle& h) { log.push_back(h && h->Root() ? "M:handle" : "M:handle gone"); };
    Handle h = KemuModalKit::Show(o);
    ButtonOf(h, c.boton)->Click();
    EXPECT_EQ(log, c.esperado);
    EXPECT_EQ(h->Root() != nullptr, c.abierto);
    // Ends the rows that stayed open. The "M:closed" this adds is wiped by the clear at the start
    // of the next row.
    h->Close();
  }
}

TEST_F(KemuModalKitTest, PasswordTextReachesOnPrimaryAndSubmitPressesPrimary) {
  auto o = Opts("M");
  o.passwordField = true;
  o.fields = {{"correo", "e-mail", KemuModalKit::FieldKind::Email}};
  Handle h = KemuModalKit::Show(o);
  engine::InputField* pw = h->passwordInput.get();
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->contentType, engine::InputField::ContentType::Password);
  pw->ActivateInputField();
  pw->Type("s3creto");
  // The seven characters of "s3creto" show as seven asterisks, while onPrimary later receives the
  // real text.
  EXPECT_EQ(pw->textComponent->text, "*******");

  // Done in the password field moves on to the e-mail field; Done there presses primary.
  pw->Submit();
  engine::InputField* mail = h->fields.at("correo").get();
  EXPECT_FALSE(pw->isFocused());
  ASSERT_TRUE(mail->isFocused());
  mail->Type("ana@example.org");

  h->SetBusy(true, "...", false);
  EXPECT_FALSE(mail->Submit()) << "a busy modal takes no typing submit";
  EXPECT_TRUE(log.empty());
  h->SetBusy(false, "", false);
  // Submitting the last field presses primary, which is handed the password and not the e-mail
  // address just typed.
  mail->Submit();
  EXPECT_EQ(log, (std::vector<std::string>{"M:primary(s3creto)", "M:closed"}));
}

TEST_F(KemuModalKitTest, BackgroundTapClosesOnlyWhenAskedAndCardTapsNever) {
  for (bool cierra : {true, false}) {
    SCOPED_TRACE(cierra ? "closeOnBackgroundTap" : "background only swallows");
    log.clear();
    auto o = Opts("M");
    o.closeOnBackgroundTap = cierra;
    Handle h = KemuModalKit::Show(o);
    const engine::Rect card = FindIn(h->Root(), "Card")->GetComponent<engine::RectTransform>()->ScreenRect();
    // Aims at the middle of the card's width, 8 units in from its edge, to hit the card itself and
    // not a control on it.
    engine::UIHitTest::Tap(w.engine(), {card.x + card.width / 2, card.y + 8});
    EXPECT_NE(h->Root(), nullptr) << "a tap on the card";
    // Holds for both values of the flag: even a background that does not close the modal counts as
    // UI.
    EXPECT_TRUE(engine::UIHitTest::IsScreenPointOverUI(w.engine(), {20, 20}));
    engine::UIHitTest::Tap(w.engine(), {20, 20});
    EXPECT_EQ(h->Root() == nullptr, cierra);
    // Counted before the Close below, which would add an entry in the case where the tap leaves
    // the modal open.
    EXPECT_EQ(Count("M:closed"), cierra ? 1 : 0);
    h->Close();
  }
}

TEST_F(KemuModalKitTest, OnClosedThatShowsAModalStillLeavesOneOpen) {
  auto o = Opts("A");
  // Re-entrant case: Show(B) closes A, whose callback opens fromA in the middle of that call. The
  // kit has to close fromA as well, or two canvases would remain.
  o.onClosed = [this] {
    log.push_back("A:closed");
    KemuModalKit::Show(Opts("fromA"));
  };
  KemuModalKit::Show(o);
  Handle b = KemuModalKit::Show(Opts("B"));
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"A:closed", "fromA:closed"}));
  EXPECT_EQ(KemuModalKit::Current(), b);
  EXPECT_EQ(OpenCanvases(), 1);
}

TEST_F(KemuModalKitTest, ErrorLineBusyStateAndFields) {
  auto o = Opts("M");
  // A field with an empty id is stored under "campo" plus its index, here "campo0". When two
  // fields share an id, looking it up gives the later one.
  o.fields = {{"", "", KemuModalKit::FieldKind::Pin}, {"x", "first", {}}, {"x", "second", {}}};
  Handle h = KemuModalKit::Show(o);
  engine::InputField* pin = h->fields.at("campo0").get();
  ASSERT_NE(pin, nullptr);
  // Non-digits are dropped before the length limit of four applies: "12a345" becomes "12345" and
  // then "1234". Cutting first would leave only "123".
  pin->SetText("12a345");
  EXPECT_EQ(h->GetText("campo0"), "1234");
  EXPECT_EQ(h->fields.at("x")->placeholder->text, "second");
  // An unknown id, like a modal without a password field, reads as empty text and not as an error.
  EXPECT_EQ(h->GetText("nunca"), "");
  EXPECT_EQ(h->PasswordText(), "");

  ASSERT_TRUE(h->errorLabel);
  engine::GameObject* error = &h->errorLabel->gameObject();
  EXPECT_FALSE(error->activeSelf());
  h->SetError("Datos incorrectos");
  EXPECT_TRUE(error->activeSelf());
  pin->SetText("9");
  EXPECT_FALSE(error->activeSelf()) << "editing hides the error";

  // The last argument picks whose label shows the busy text: false for primary, true for
  // secondary. An empty text leaves the label alone, so primary still reads "OK", but all inputs
  // and buttons are disabled either way.
  h->SetBusy(true, "", false);
  EXPECT_FALSE(pin->IsInteractable());
  EXPECT_FALSE(h->primaryButton->IsInteractable());
  EXPECT_FALSE(h->secondaryButton->IsInteractable());
  EXPECT_EQ(h->primaryLabel->text, "OK");
  h->SetBusy(true, "Enviando", true);
  EXPECT_EQ(h->secondaryLabelTmp->text, "Enviando");
  h->primaryLabel->text = "tocado";
  // Leaving the busy state ignores the text passed in and puts back the label that secondary had
  // before.
  h->SetBusy(false, "ignorado", true);
  EXPECT_TRUE(pin->IsInteractable());
  EXPECT_TRUE(h->primaryButton->IsInteractable());
  EXPECT_EQ(h->secondaryLabelTmp->text, "Otro");
  EXPECT_EQ(h->primaryLabel->text, "tocado") << "only the named button's label is restored";
}

TEST_F(KemuModalKitTest, CardStacksItsContentUnderTheCloseButtonMargin) {
  for (bool x : {true, false}) {
    SCOPED_TRACE(x ? "with close X" : "without");
    auto o = Opts("M");
    o.showCloseX = x;
    Handle h = KemuModalKit::Show(o);
    GameObject* card = FindIn(h->Root(), "Card");
    EXPECT_FLOAT_EQ(card->GetComponent<engine::VerticalLayoutGroup>()->padding.top, x ? 104 : 52);
    const engine::Rect cardRect = card->GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::Rect title = FindIn(card, "Title")->GetComponent<engine::RectTransform>()->CanvasRect();
    // Canvas y grows upwards, so y + height is a top edge and the difference is the gap between
    // the card's top and the title's top.
    EXPECT_NEAR(cardRect.y + cardRect.height - (title.y + title.height), x ? 104 : 52, 0.01);
    EXPECT_NEAR(title.width, KemuModalKit::CardWidth - 112, 0.01);
    EXPECT_EQ(FindIn(card, "CloseButton") != nullptr, x);
    const engine::Rect primary = FindIn(card, "PrimaryButton")->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_NEAR(primary.height, 104, 0.01);
    EXPECT_GT(primary.y, cardRect.y) << "the card grows to hold its buttons";
    h->Close();
  }
}

}  // namespace
}  // namespace kemu
