// Every UI string key the game's code asks for is in the shipped tables, in
// the three languages, so no player ever sees a "[key]".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/core/localization_settings.h"
#include "game/core/ui_strings.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

// Keys written as the first, literal argument of UIStrings::Get or ::Format.
void CollectKeys(const std::string& text, std::set<std::string>& keys) {
  for (const char* call : {"UIStrings::Get(\"", "UIStrings::Format(\""}) {
    const std::string needle = call;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
      const auto begin = at + needle.size();
      const auto end = text.find('"', begin);
      const std::string key = text.substr(begin, end - begin);
      if (key.find('.') != std::string::npos && key.find_first_of(" {}") == std::string::npos) keys.insert(key);
    }
  }
}

// The account screens, the backend client and the minigame frame name their
// keys in tables and through helpers of their own: every literal "api.x",
// "parental.x", "registro.x" or "minijuego.x" (lower case and '_' only) is a key.
void CollectAccountKeys(const std::string& text, std::set<std::string>& keys) {
  for (const char* prefix : {"\"api.", "\"parental.", "\"registro.", "\"minijuego."}) {
    const std::string needle = prefix;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
      const auto end = text.find('"', at + 1);
      const std::string key = text.substr(at + 1, end - at - 1);
      if (key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_.") == std::string::npos && key.back() != '.')
        keys.insert(key);
    }
  }
}

std::set<std::string> KeysAskedForByTheCode() {
  std::set<std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KEMU_SOURCE_DIR) + "/game")) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    CollectKeys(text.str(), keys);
    CollectAccountKeys(text.str(), keys);
  }
  return keys;
}

TEST(ShippedUIStringsTest, EveryKeyTheCodeUsesIsTranslated) {
  test::CoreWorld w;
  w.Boot();
  const std::set<std::string> keys = KeysAskedForByTheCode();
  ASSERT_FALSE(keys.empty());
  EXPECT_TRUE(keys.count("api.cp_reenviar_fallo")) << "the backend client's keys are collected";
  EXPECT_TRUE(keys.count("minijuego.nivel_de")) << "the progress badge's default label is collected";
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(UIStrings::HasKey(key));
    for (DialogueLanguage lang : {DialogueLanguage::Spanish, DialogueLanguage::English, DialogueLanguage::German}) {
      const std::string text = UIStrings::Get(key, lang);
      EXPECT_FALSE(text.empty());
      EXPECT_NE(text.front(), '[');
    }
  }
}

}  // namespace
}  // namespace kemu
