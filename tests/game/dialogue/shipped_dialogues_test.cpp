// The dialogues and translations the game ships load and fit together.

#include <gtest/gtest.h>

#include <string>

#include "engine/store/asset_reader.h"
#include "game/core/dialogue_localization.h"
#include "game/core/localization_settings.h"
#include "game/dialogue/character_dialogue_so.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

// Runs four dialogue ids through one loop. ASSERT returns from the whole test, so an id that fails
// to load, or has no translation, leaves the ids after it unchecked.
TEST(ShippedDialoguesTest, EveryDialogueLoadsAndItsTranslationsMatchByIdAndLineCount) {
  test::CoreWorld w;
  w.Boot();
  for (const char* id : {"nubaro_bienvenida", "nubaro_despedida", "nubaro_elige_ruta", "catedral_anfitriona"}) {
    SCOPED_TRACE(id);
    const std::string path = std::string("KeMuDialogues/") + id;
    auto loaded = engine::LoadAsset<CharacterDialogueSO>(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(engine::LoadAsset<CharacterDialogueSO>(path).asset, loaded.asset) << "the one shared asset";
    const CharacterDialogueSO* dialogue = loaded.asset.get();
    EXPECT_EQ(dialogue->id, id);
    const DialogueTranslationSO* translation = DialogueLocalization::GetTranslation(dialogue);
    ASSERT_NE(translation, nullptr);
    // Text is asked for by line index, so a translation with a line more or less than its dialogue
    // could no longer be paired with it line by line.
    EXPECT_EQ(translation->lines.size(), dialogue->lines.size());

    LocalizationSettings::SetLanguage(DialogueLanguage::English);
    const std::string english = DialogueLocalization::GetLineText(dialogue, 0, dialogue->lines[0].text);
    // Spanish is what the dialogues are authored in, so the lookup must return the line unchanged.
    // English above must differ from it, or the translation was not applied.
    LocalizationSettings::SetLanguage(DialogueLanguage::Spanish);
    EXPECT_EQ(DialogueLocalization::GetLineText(dialogue, 0, dialogue->lines[0].text), dialogue->lines[0].text);
    EXPECT_NE(english, dialogue->lines[0].text);
    EXPECT_FALSE(english.empty());
  }
}

}  // namespace
}  // namespace kemu
