/*
 * Covers which text an input field accepts and when it reports a change. Filter is checked by
 * itself as a function of text, content type and limit; the fixture then puts a field with a text
 * component in a world and records its change events in `cambios`. Type depends on focus and on
 * the interactable state, while SetText works without focus.
 */
#include "engine/ui/canvas/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;
using CT = InputField::ContentType;

TEST(InputFieldTest, FilterKeepsWhatTheContentTypeAllows) {
  struct Caso {
    const char* entrada;
    CT tipo;
    // Counts the characters that pass the filter: "12a3 45" first loses the letter and the space
    // and is then cut to "1234". 0 means no limit.
    int limite;
    const char* esperado;
  } casos[] = {
      {"12a3 45", CT::Pin, 4, "1234"},
      {"ana @x.org\n", CT::EmailAddress, 0, "ana@x.org"},
      {"dos\nlineas", CT::Standard, 0, "doslineas"},
      {"secreto", CT::Password, 3, "sec"},
      {"ñandú", CT::Standard, 0, "ñandú"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(InputField::Filter(c.entrada, c.tipo, c.limite), c.esperado);
  }
}

struct InputFieldWorldTest : ::testing::Test {
  // Declared before the world and so destroyed after it, which keeps the list alive for the
  // subscribed field.
  std::vector<std::string> cambios;
  TestWorld w;
  InputField* f = nullptr;
  void SetUp() override {
    GameObject* o = w.engine().CreateObject("campo");
    f = o->AddComponent<InputField>();
    f->textComponent = o->AddComponent<Text>();
    f->onValueChanged.Subscribe([this](const std::string& t) { cambios.push_back(t); });
  }
};

TEST_F(InputFieldWorldTest, TypingNeedsFocusAndAnInteractableField) {
  f->Type("x");
  EXPECT_EQ(f->text(), "") << "not focused";
  f->ActivateInputField();
  f->Type("ab");
  f->Backspace();
  EXPECT_EQ(f->text(), "a");
  f->interactable = false;
  f->Type("z");
  EXPECT_FALSE(f->Submit());
  f->interactable = true;
  auto* group = f->gameObject().AddComponent<CanvasGroup>();
  group->interactable = false;
  f->Type("z");
  EXPECT_EQ(f->text(), "a") << "a non-interactable group locks the field";
  // One event per accepted edit: "ab" arrives as a single change, Backspace makes the second, and
  // refused input adds none.
  EXPECT_EQ(cambios, (std::vector<std::string>{"ab", "a"}));
  f->SetText("a");
  EXPECT_EQ(cambios.size(), 2u) << "no change, no event";
}

TEST_F(InputFieldWorldTest, PasswordShowsMaskAndEscapeRestoresOnlyWhenAsked) {
  f->contentType = CT::Password;
  f->SetText("abc");
  EXPECT_EQ(f->textComponent->text, "***");
  EXPECT_EQ(f->text(), "abc");
  for (bool restaurar : {true, false}) {
    SCOPED_TRACE(restaurar);
    // Set before the field is activated, so "abc" is the text Escape can go back to.
    f->SetText("abc");
    f->restoreOriginalTextOnEscape = restaurar;
    f->ActivateInputField();
    f->Type("d");
    f->Escape();
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(f->text(), restaurar ? "abc" : "abcd");
  }
}

}  // namespace
}  // namespace engine
