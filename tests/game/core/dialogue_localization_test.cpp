/*
 * Checks how a dialogue's line texts, speaker name and voice are chosen for the current language.
 * The fixture writes translation files and a table of interface keys to a temporary folder, then
 * boots a world that uses it as its resources root. The tests set the language first and then
 * query DialogueLocalization with dialogues built in memory. A key found in the interface table
 * comes first, then the translation whose sourceDialogue equals the dialogue's id, then the
 * original text.
 */
#include "game/core/dialogue_localization.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/localization_settings.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using test::CoreWorld;
using test::CoreWorldOptions;
using test::TempFolder;
using test::WriteFile;

using L = DialogueLanguage;

// The fields the localization reads from a dialogue asset.
struct FakeDialogue {
  // When textKey names a row of the interface table, textArgs fill the numbered places in that
  // row's text.
  struct Line {
    std::string text;
    std::string textKey;
    std::vector<std::string> textArgs;
  };
  std::string id;
  std::string characterName;
  std::string characterNameKey;
  std::vector<Line> lines;
};

struct DialogueLocalizationTest : ::testing::Test {
  TempFolder res;
  // Optional so that SetUp can build it once the files are written. Declared after res, it is
  // destroyed before the folder it reads from.
  std::optional<CoreWorld> w;
  // Two dialogues with the same speaker and texts, told apart only by their ids.
  FakeDialogue plaza{"dlg-plaza", "Nubaro", "", {{"Hola", "", {}}, {"Adios", "", {}}}};
  FakeDialogue puente{"dlg-puente", "Nubaro", "", {{"Hola", "", {}}, {"Adios", "", {}}}};
  FakeDialogue sinTraduccion{"dlg-otro", "Nubaro", "", {{"Hola", "", {}}}};

  void SetUp() override {
    const std::string dir = res.path() + "/KeMuLocalization/Dialogues/";
    WriteFile(dir + "a_plaza.json", R"({"sourceDialogue": "dlg-plaza", "characterNameEN": "Nubaro EN",
      "voiceES": "voz/plaza_es", "voiceEN": "voz/plaza_en",
      "lines": [{"textEN": "Hello square", "textDE": "Hallo Platz"}, {"textEN": ""}]})");
    WriteFile(dir + "b_puente.json", R"({"sourceDialogue": "dlg-puente",
      "voiceES": "voz/puente_es", "lines": [{"textEN": "Hello bridge", "textRA": "Kuira"}]})");
    // Claims the same dialogue as a_plaza, so that a lookup has two candidates to choose between.
    WriteFile(dir + "c_plaza_bis.json", R"({"sourceDialogue": "dlg-plaza", "lines": [{"textEN": "Second"}]})");
    WriteFile(dir + "dlg-otro.json", R"({"sourceDialogue": "", "lines": [{"textEN": "named like the dialogue"}]})");
    WriteFile(res.path() + "/KeMuLocalization/UI/t.json",
              R"([{"key": "guia.nombre", "es": "Guia", "en": "Guide"},
                  {"key": "guia.saludo", "es": "Hola {0}", "en": "Hi {0}"}])");
    CoreWorldOptions o;
    o.resourcesRoot = res.path();
    w.emplace(o);
    w->Boot();
  }
};

TEST_F(DialogueLocalizationTest, TranslationsMatchTheSourceByIdentity) {
  LocalizationSettings::SetLanguage(L::English);
  EXPECT_EQ(DialogueLocalization::GetLineText(&plaza, 0, "Hola"), "Hello square") << "the first asset wins";
  EXPECT_EQ(DialogueLocalization::GetLineText(&puente, 0, "Hola"), "Hello bridge");
  EXPECT_EQ(DialogueLocalization::GetTranslation(&sinTraduccion), nullptr) << "a file name is no identity";
  EXPECT_EQ(DialogueLocalization::GetLineText(&sinTraduccion, 0, "Hola"), "Hola");
  // The cast gives the null pointer a dialogue type, which a bare nullptr would not.
  EXPECT_EQ(DialogueLocalization::GetTranslation(static_cast<const FakeDialogue*>(nullptr)), nullptr);
  EXPECT_EQ(DialogueLocalization::GetTranslation(&plaza)->name, "a_plaza");
}

TEST_F(DialogueLocalizationTest, LinesNamesAndVoicesByLanguage) {
  struct Case {
    L lang;
    const char* line0;
    const char* line1;
    const char* name;
    const char* voice;
  };
  const Case cases[] = {
      {L::Spanish, "Hola", "Adios", "Nubaro", "voz/plaza_es"},
      {L::English, "Hello square", "Adios", "Nubaro EN", "voz/plaza_en"},
      {L::German, "Hallo Platz", "Adios", "Nubaro", "voz/plaza_es"},
      {L::Raramuri, "Hola", "Adios", "Nubaro", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lang));
    LocalizationSettings::SetLanguage(c.lang);
    EXPECT_EQ(DialogueLocalization::GetLineText(&plaza, 0, "Hola"), c.line0);
    EXPECT_EQ(DialogueLocalization::GetLineText(&plaza, 1, "Adios"), c.line1);
    // The dialogue has two lines, so 5 and -1 are both out of range and the text passed in comes
    // back.
    EXPECT_EQ(DialogueLocalization::GetLineText(&plaza, 5, "fuera"), "fuera");
    EXPECT_EQ(DialogueLocalization::GetLineText(&plaza, -1, "fuera"), "fuera");
    EXPECT_EQ(DialogueLocalization::GetCharacterName(&plaza), c.name);
    EXPECT_EQ(DialogueLocalization::GetVoiceClip(&plaza), c.voice);
  }
  LocalizationSettings::SetLanguage(L::Raramuri);
  EXPECT_EQ(DialogueLocalization::GetLineText(&puente, 0, "Hola"), "Kuira");
  EXPECT_EQ(DialogueLocalization::GetVoiceClip(&puente), "") << "no Raramuri voice even with a Spanish one";
}

TEST_F(DialogueLocalizationTest, UiKeysWinOverTranslations) {
  LocalizationSettings::SetLanguage(L::English);
  // The copy keeps the id "dlg-plaza", so its translation still matches and can take over when a
  // key is not found.
  FakeDialogue keyed = plaza;
  keyed.characterNameKey = "guia.nombre";
  keyed.lines[0].textKey = "guia.saludo";
  keyed.lines[0].textArgs = {"Ana"};
  EXPECT_EQ(DialogueLocalization::GetCharacterName(&keyed), "Guide");
  // The English row "Hi {0}" with "Ana" as argument 0.
  EXPECT_EQ(DialogueLocalization::GetLineText(&keyed, 0, "Hola"), "Hi Ana");
  keyed.characterNameKey = "guia.falta";
  EXPECT_EQ(DialogueLocalization::GetCharacterName(&keyed), "Nubaro EN") << "a key the table lacks is passed over";
  EXPECT_EQ(DialogueLocalization::GetCharacterName(static_cast<const FakeDialogue*>(nullptr)), "");
}

}  // namespace
}  // namespace kemu
