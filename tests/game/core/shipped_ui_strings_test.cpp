// Every UI string key the game's code asks for is in the shipped tables, in
// the three languages, so no player ever sees a "[key]".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/core/localization_settings.h"
#include "game/core/ui_strings.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

std::set<std::string> KeysAskedForByTheCode() {
  const std::regex call(R"(UIStrings::(?:Get|Format)\(\s*"([a-z_]+\.[a-z0-9_]+)\")");
  std::set<std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KEMU_SOURCE_DIR) + "/game")) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
  }
  return keys;
}

TEST(ShippedUIStringsTest, EveryKeyTheCodeUsesIsTranslated) {
  test::CoreWorld w;
  w.Boot();
  const std::set<std::string> keys = KeysAskedForByTheCode();
  ASSERT_FALSE(keys.empty());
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
