// The sounds the shipped assets name are in the repository: every dialogue
// translation's voices and every clip of the sound set. tools/make_sample_sounds.sh
// writes both; this catches a dialogue added without running it again, or a
// clip renamed on one side only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/store/asset_reader.h"
#include "game/core/dialogue_language.h"
#include "game/core/dialogue_translation_so.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

const std::string kResources = std::string(KEMU_SOURCE_DIR) + "/resources/";

// `path` is a resource path without extension; the clip is an OGG file there.
void ExpectOggClip(const std::string& path) {
  SCOPED_TRACE(path);
  std::ifstream file(kResources + path + ".ogg", std::ios::binary);
  ASSERT_TRUE(file) << "no clip at resources/" << path << ".ogg";
  std::string magic(4, '\0');
  file.read(magic.data(), 4);
  EXPECT_EQ(magic, "OggS");
}

TEST(ShippedSoundsTest, EveryTranslationNamesItsVoicesInTheThreeRecordedLanguages) {
  test::CoreWorld w;
  w.Boot();
  int translations = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kResources + "KeMuLocalization/Dialogues")) {
    const std::string stem = entry.path().stem().string();
    SCOPED_TRACE(stem);
    auto loaded = engine::LoadAsset<DialogueTranslationSO>("KeMuLocalization/Dialogues/" + stem);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const DialogueTranslationSO& translation = *loaded.asset;
    for (DialogueLanguage language : {DialogueLanguage::Spanish, DialogueLanguage::English, DialogueLanguage::German}) {
      const std::string clip = translation.GetVoiceClip(language);
      ASSERT_FALSE(clip.empty());
      ExpectOggClip(clip);
    }
    ++translations;
  }
  EXPECT_GT(translations, 0);
}

TEST(ShippedSoundsTest, TheSoundSetNamesEightClipsAndVolumesWithinFullLevel) {
  std::ifstream file(kResources + "KemuSfxSet.json");
  ASSERT_TRUE(file);
  const nlohmann::json set = nlohmann::json::parse(file);
  for (const char* field : {"seleccion", "ganar", "perder", "insuficiente", "desbloqueado", "bloqueado",
                            "piezaColocada", "botellaReventada"}) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(set.contains(field) && set[field].is_string());
    ExpectOggClip(set[field].get<std::string>());
  }
  for (const char* field : {"volSeleccion", "volGanar", "volPerder", "volInsuficiente", "volDesbloqueado",
                            "volBloqueado", "volPieza", "volBotella"}) {
    SCOPED_TRACE(field);
    if (!set.contains(field)) continue;  // the code's default applies
    ASSERT_TRUE(set[field].is_number());
    EXPECT_GE(set[field].get<double>(), 0.0);
    EXPECT_LE(set[field].get<double>(), 1.0);
  }
}

}  // namespace
}  // namespace kemu
