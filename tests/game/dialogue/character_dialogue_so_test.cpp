/*
 * Checks how dialogue files become assets: parsed fields, defaults, error messages and the
 * portrait. It then plays the shipped dialogues through a real manager. The fixture tests write
 * JSON into a temporary folder and load it by path. The last test works on the shipped resources
 * in three passes that build on each other: load the dialogues by id, match each translation to
 * its dialogue, then tap through each one in German.
 */
#include "game/dialogue/character_dialogue_so.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/render/image_asset.h"
#include "engine/store/asset_reader.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tile_server.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

const fs::path kDialogues = fs::path(KEMU_RESOURCES_DIR) / "KeMuDialogues";

std::vector<fs::path> JsonFilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  // The directory iterator promises no order, so sorting makes the files come in the same order on
  // each run.
  std::sort(out.begin(), out.end());
  return out;
}

// Dialogue files in a temporary resources folder, read as the game reads them.
class CharacterDialogueSOTest : public ::testing::Test {
 protected:
  // Use a new stem for each case: loading a path again can return the object already loaded,
  // whatever the file now holds.
  engine::AssetResult<CharacterDialogueSO> Load(const std::string& stem, const std::string& json) {
    test::WriteFile(res / ("KeMuDialogues/" + stem + ".json"), json);
    return engine::LoadAsset<CharacterDialogueSO>(folder, "KeMuDialogues/" + stem);
  }

  test::TempFolder res;
  // Initialised from res, so it must stay declared after it.
  engine::ResourceFolder folder{res.path()};
};

TEST_F(CharacterDialogueSOTest, ParsesFieldsAndDefaults) {
  auto r = Load("x", R"({"id": "x", "characterName": "Nubaro", "nameColor": [1, 0.5, 0, 1],
      "lines": [{"text": "hola", "emotion": 3, "overrideTextSpeed": 0.05},
                {"textKey": "ruta.aviso", "textArgs": ["2"]}]})");
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& d = *r.asset;
  EXPECT_EQ(d.characterName, "Nubaro");
  EXPECT_NEAR(d.nameColor.g, 0.5f, 1e-6f);
  EXPECT_FALSE(d.isInformational);
  EXPECT_EQ(d.characterSprite, nullptr);
  ASSERT_EQ(d.lines.size(), 2u);
  // Emotions are stored as numbers, and 3 is Angry. The second line names none and must come out
  // Neutral.
  EXPECT_EQ(d.lines[0].emotion, DialogueEmotion::Angry);
  EXPECT_NEAR(d.lines[0].overrideTextSpeed, 0.05f, 1e-6f);
  EXPECT_EQ(d.lines[1].emotion, DialogueEmotion::Neutral);
  EXPECT_EQ(d.lines[1].textArgs, std::vector<std::string>{"2"});
  EXPECT_EQ(SourceText(d.lines[1]), "[ruta.aviso]");  // no table yet: the key in brackets, never bare
  EXPECT_EQ(engine::LoadAsset<CharacterDialogueSO>(folder, "KeMuDialogues/x").asset, r.asset) << "one shared object";
}

TEST_F(CharacterDialogueSOTest, BadAssetsSayWhatToFix) {
  struct Case {
    const char* json;
    const char* needle;
  };
  // A value of the wrong type fails the whole load. The message gives the path to the field, down
  // to the index in a list, as in "lines[0].emotion".
  const Case cases[] = {
      {"[1, 2]", "expected a JSON object"},
      {"{\"id\": 5}", "field \"id\": expected a text"},
      {"{\"lines\": {}}", "field \"lines\": expected a list"},
      {"{\"lines\": [{\"emotion\": \"feliz\"}]}", "field \"lines[0].emotion\": expected a whole number"},
      {"{\"nameColor\": [1, 1]}", "field \"nameColor\": expected four numbers [r, g, b, a]"},
      {"{\"lines\": [", "not valid JSON"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].json);
    const std::string stem = "roto" + std::to_string(i);
    auto r = Load(stem, cases[i].json);
    EXPECT_FALSE(r.ok());
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // message begins with the file's path.
    EXPECT_EQ(r.error.rfind("KeMuDialogues/" + stem + ".json: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(cases[i].needle), std::string::npos) << r.error;
  }
  engine::LogCapture log;
  // These two faults are repaired, not refused: the missing id is taken from the file name, and
  // the unknown emotion 9 becomes Neutral. The load succeeds with two warnings.
  auto r = Load("sin_id", R"({"lines": [{"text": "a", "emotion": 9}]})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.asset->id, "sin_id");
  EXPECT_EQ(r.asset->lines[0].emotion, DialogueEmotion::Neutral);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[Assets] KeMuDialogues/sin_id.json: field \""), 2);
}

TEST_F(CharacterDialogueSOTest, ThePortraitIsASpriteOverItsImage) {
  // The image has to be on disk before the dialogue loads, because the portrait is resolved during
  // that load.
  test::WriteFile(res / "KeMuCharacters/aurelia_retrato.png", test::TileServer::Png(16, {230, 90, 20, 255}));
  auto r = Load("catedral", R"({"characterSprite": "KeMuCharacters/aurelia_retrato", "lines": [{"text": "Hola"}]})");
  ASSERT_TRUE(r.ok()) << r.error;
  const auto image = engine::LoadAsset<engine::ImageAsset>(folder, "KeMuCharacters/aurelia_retrato");
  ASSERT_TRUE(image.ok()) << image.error;
  // The dialogue holds the image asset's own sprite, not an equal copy.
  EXPECT_EQ(r.asset->characterSprite, image.asset->sprite);
  EXPECT_EQ(r.asset->characterSprite->texture->name(), "aurelia_retrato");
  EXPECT_EQ(r.asset->characterSprite->rect, (engine::Rect{0, 0, 16, 16}));

  engine::LogCapture log;
  auto lost = Load("sin_retrato", R"({"characterSprite": "KeMuCharacters/nadie", "lines": [{"text": "Hola"}]})");
  ASSERT_TRUE(lost.ok()) << "the lines are kept";
  EXPECT_EQ(lost.asset->characterSprite, nullptr);
  // The path is kept even though no sprite was found.
  EXPECT_EQ(lost.asset->characterSpritePath, "KeMuCharacters/nadie");
  EXPECT_EQ(log.count(engine::LogLevel::Error,
                      "[Assets] KeMuDialogues/sin_retrato.json: field \"characterSprite\": "
                      "no image at \"KeMuCharacters/nadie\""),
            1);
}

TEST(SampleDialoguesTest, LoadWithTranslationsAndPlayThrough) {
  std::map<std::string, CharacterDialogueRef> byId;
  engine::ResourceFolder shipped(KEMU_RESOURCES_DIR);
  for (const auto& path : JsonFilesIn(kDialogues)) {
    SCOPED_TRACE(path.string());
    auto r = engine::LoadAsset<CharacterDialogueSO>(shipped, "KeMuDialogues/" + path.stem().string());
    ASSERT_TRUE(r.ok()) << r.error;
    // The id is the key that translations refer to, and matching it to the file name also keeps
    // two dialogues from sharing one.
    EXPECT_EQ(r.asset->id, path.stem().string());
    EXPECT_TRUE(r.asset->IsValid());
    byId[r.asset->id] = r.asset;
  }
  // Without a minimum, an empty folder would let the loops below pass without checking a thing.
  ASSERT_GE(byId.size(), 3u);

  std::map<std::string, nlohmann::json> translations;
  for (const auto& path : JsonFilesIn(kDialogues.parent_path() / "KeMuLocalization" / "Dialogues")) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path);
    auto t = nlohmann::json::parse(in);
    const std::string source = t.at("sourceDialogue");
    ASSERT_TRUE(byId.count(source)) << "translates an unknown dialogue";
    // Translated lines are matched by position, so a missing or extra one would pair texts with
    // the wrong lines.
    ASSERT_EQ(t.at("lines").size(), byId[source]->lines.size());
    for (const auto& line : t.at("lines"))
      for (const char* lang : {"textEN", "textDE"}) {
        const std::string text = line.at(lang);
        EXPECT_FALSE(text.empty()) << lang;
        // Recognised tags are absent from the plain text, so a '<' left there points to markup the
        // parser did not take.
        EXPECT_EQ(engine::RichTextModel::Parse(text).plainText().find('<'), std::string::npos) << text;
      }
    translations[source] = t;
  }
  // Each source was found in byId above, so equal sizes mean that no dialogue lacks a translation.
  EXPECT_EQ(translations.size(), byId.size());

  for (const auto& [id, dialogue] : byId) {
    SCOPED_TRACE(id);
    engine::LogCapture log;
    test::TestWorld w;
    auto* m = w.engine().CreateObject("DialogueManager")->AddComponent<DialogueManager>();
    m->dialogueText = w.engine().CreateObject("Line")->AddComponent<engine::RichTextLabel>();
    const nlohmann::json& lines = translations[id].at("lines");
    // The provider keeps a reference into translations, so that map must stay unchanged while the
    // manager plays.
    m->DisplayTextProvider = [&lines](int i, const DialogueLine&) {
      return lines.at(static_cast<std::size_t>(i)).at("textDE").get<std::string>();
    };
    int completed = 0, ended = 0;
    m->OnLineCompleted.Subscribe([&](int, const DialogueLine&) { ++completed; });
    m->OnDialogueEnded.Subscribe([&](CharacterDialogueRef d) { ended += d == dialogue ? 1 : 0; });
    m->StartDialogue(dialogue);
    // A tap every half second: each completes its line or moves on.
    for (int i = 0; i < 40 && m->IsDialogueActive(); ++i) {
      // The loop allows 40 taps, or 20 seconds. At up to two taps a line, that is room for 20
      // lines; a longer dialogue could still be active afterwards.
      w.StepFor(0.5);
      m->Advance();
    }
    EXPECT_FALSE(m->IsDialogueActive());
    // A line counts as completed once, whether it typed to its end or a tap finished it.
    EXPECT_EQ(completed, static_cast<int>(dialogue->lines.size()));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
  }
}

}  // namespace
}  // namespace kemu
