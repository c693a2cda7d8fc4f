#include "game/dialogue/character_dialogue_so.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

const fs::path kDialogues = fs::path(KEMU_RESOURCES_DIR) / "KeMuDialogues";

std::vector<fs::path> JsonFilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CharacterDialogueSOTest, ParsesFieldsAndDefaults) {
  auto r = ParseCharacterDialogueText(R"({"id": "x", "characterName": "Nubaro", "nameColor": [1, 0.5, 0, 1],
      "lines": [{"text": "hola", "emotion": 3, "overrideTextSpeed": 0.05},
                {"textKey": "ruta.aviso", "textArgs": ["2"]}]})",
                                      "x");
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& d = *r.dialogue;
  EXPECT_EQ(d.characterName, "Nubaro");
  EXPECT_NEAR(d.nameColor.g, 0.5f, 1e-6f);
  EXPECT_FALSE(d.isInformational);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].emotion, DialogueEmotion::Angry);
  EXPECT_NEAR(d.lines[0].overrideTextSpeed, 0.05f, 1e-6f);
  EXPECT_EQ(d.lines[1].emotion, DialogueEmotion::Neutral);
  EXPECT_EQ(SourceText(d.lines[1]), "[ruta.aviso]");  // no table yet: the key in brackets, never bare
}

TEST(CharacterDialogueSOTest, BadAssetsSayWhatToFix) {
  struct Case {
    const char* json;
    const char* needle;
  };
  const Case cases[] = {
      {"[1, 2]", "one JSON object"},
      {"{\"id\": 5}", "'id' must be a text"},
      {"{\"lines\": {}}", "'lines' must be a list"},
      {"{\"lines\": [{\"emotion\": \"feliz\"}]}", "line 0: 'emotion' must be a number"},
      {"{\"nameColor\": [1, 1]}", "'nameColor' must be [r, g, b, a]"},
      {"{\"lines\": [", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = ParseCharacterDialogueText(c.json, "roto");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("'roto'"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.needle), std::string::npos) << r.error;
  }
  engine::LogCapture log;
  auto r = ParseCharacterDialogueText(R"({"lines": [{"text": "a", "emotion": 9}]})", "sin_id");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.dialogue->id, "sin_id");
  EXPECT_EQ(r.dialogue->lines[0].emotion, DialogueEmotion::Neutral);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[CharacterDialogueSO] 'sin_id'"), 2);
}

TEST(SampleDialoguesTest, LoadWithTranslationsAndPlayThrough) {
  std::set<std::string> ids;
  std::map<std::string, CharacterDialogueRef> byId;
  for (const auto& path : JsonFilesIn(kDialogues)) {
    SCOPED_TRACE(path.string());
    auto r = LoadCharacterDialogueFile(path.string());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.dialogue->id, path.stem().string());
    EXPECT_TRUE(r.dialogue->IsValid());
    byId[r.dialogue->id] = r.dialogue;
  }
  ASSERT_GE(byId.size(), 3u);

  std::map<std::string, nlohmann::json> translations;
  for (const auto& path : JsonFilesIn(kDialogues.parent_path() / "KeMuLocalization" / "Dialogues")) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path);
    auto t = nlohmann::json::parse(in);
    const std::string source = t.at("sourceDialogue");
    ASSERT_TRUE(byId.count(source)) << "translates an unknown dialogue";
    ASSERT_EQ(t.at("lines").size(), byId[source]->lines.size());
    for (const auto& line : t.at("lines"))
      for (const char* lang : {"textEN", "textDE"}) {
        const std::string text = line.at(lang);
        EXPECT_FALSE(text.empty()) << lang;
        EXPECT_EQ(engine::RichTextModel::Parse(text).plainText().find('<'), std::string::npos) << text;
      }
    translations[source] = t;
  }
  EXPECT_EQ(translations.size(), byId.size());

  for (const auto& [id, dialogue] : byId) {
    SCOPED_TRACE(id);
    engine::LogCapture log;
    test::TestWorld w;
    auto* m = w.engine().CreateObject("DialogueManager")->AddComponent<DialogueManager>();
    m->dialogueText = w.engine().CreateObject("Line")->AddComponent<engine::RichTextLabel>();
    const nlohmann::json& lines = translations[id].at("lines");
    m->DisplayTextProvider = [&lines](int i, const DialogueLine&) {
      return lines.at(static_cast<std::size_t>(i)).at("textDE").get<std::string>();
    };
    int completed = 0, ended = 0;
    m->OnLineCompleted.Subscribe([&](int, const DialogueLine&) { ++completed; });
    m->OnDialogueEnded.Subscribe([&](CharacterDialogueRef d) { ended += d == dialogue ? 1 : 0; });
    m->StartDialogue(dialogue);
    // A tap every half second: each completes its line or moves on.
    for (int i = 0; i < 40 && m->IsDialogueActive(); ++i) {
      w.StepFor(0.5);
      m->Advance();
    }
    EXPECT_FALSE(m->IsDialogueActive());
    EXPECT_EQ(completed, static_cast<int>(dialogue->lines.size()));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
  }
}

}  // namespace
}  // namespace kemu
