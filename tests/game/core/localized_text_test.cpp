/*
 * Checks that a label bound to a localization key shows the wording of the current language and is
 * rewritten when the language changes, both for a plain Text and for a RichTextLabel. Each test
 * boots its own CoreWorld, binds a key to an object and drives the change through
 * LocalizationSettings.
 */
#include "game/core/localized_text.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/core/localization_settings.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

TEST(LocalizedTextTest, FollowsTheLanguageWhileEnabled) {
  test::CoreWorld w;
  w.Boot();
  engine::GameObject* o = w.engine().CreateObject("Titulo");
  auto* label = o->AddComponent<engine::Text>();
  LocalizedText* lt = LocalizedText::Bind(o, "carga.subtitulo");
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(LocalizedText::Bind(o, "carga.subtitulo"), lt) << "binding twice reuses the component";
  EXPECT_EQ(label->text, "Explora Sarvena con KeMu");
  LocalizationSettings::SetLanguage(DialogueLanguage::German);
  EXPECT_EQ(label->text, "Entdecke Sarvena mit KeMu");
  lt->SetEnabled(false);
  LocalizationSettings::SetLanguage(DialogueLanguage::English);
  EXPECT_EQ(label->text, "Entdecke Sarvena mit KeMu") << "a disabled text does not listen";
  // The switch to English happened while the component was off, so enabling has to read the
  // current language again; waiting for the next change would leave the German text in place.
  lt->SetEnabled(true);
  EXPECT_EQ(label->text, "Explore Sarvena with KeMu");
  // A key with no entry shows itself in square brackets, so the gap is visible on screen instead
  // of leaving the old text.
  lt->SetKey("no.existe");
  EXPECT_EQ(label->text, "[no.existe]");
  EXPECT_EQ(LocalizedText::Bind(nullptr, "x"), nullptr);
}

TEST(LocalizedTextTest, KeepsARichTextLabelLaidOutInTheLanguage) {
  test::CoreWorld w;
  w.Boot();
  engine::LogCapture log;
  engine::GameObject* o = w.engine().CreateObject("TituloRico");
  auto* rich = o->AddComponent<engine::RichTextLabel>();
  LocalizedText::Bind(o, "carga.subtitulo");
  EXPECT_EQ(rich->text(), "Explora Sarvena con KeMu");
  // One character per byte holds here because these phrases are plain ASCII without markup; an
  // accented phrase would need another count.
  EXPECT_EQ(rich->characterCount(), static_cast<int>(rich->text().size())) << "the label is laid out, not only stored";
  LocalizationSettings::SetLanguage(DialogueLanguage::German);
  EXPECT_EQ(rich->text(), "Entdecke Sarvena mit KeMu");
  EXPECT_EQ(rich->textInfo().glyphs().size(), rich->text().size());
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "no tiene etiqueta de texto"), 0);
}

TEST(LocalizedTextTest, WarnsWhenItsObjectHasNoLabel) {
  test::CoreWorld w;
  w.Boot();
  engine::LogCapture log;
  engine::GameObject* o = w.engine().CreateObject("SinTexto");
  LocalizedText::Bind(o, "carga.lema");
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "'SinTexto' no tiene etiqueta de texto"), 1);
}

}  // namespace
}  // namespace kemu
