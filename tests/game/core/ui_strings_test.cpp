/*
 * Checks the lookup of UI texts, their placeholders, one-decimal numbers and the language setting
 * behind them. The fixture writes three JSON tables into a temporary resources folder and only
 * then boots a world on it. Get takes its language as an argument, while Format and UnDecimal
 * follow the current language, which starts as Spanish. The last two tests do without these tables
 * and follow the chosen language through its change event and the preferences file.
 */
#include "game/core/ui_strings.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "game/core/localization_settings.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using test::CoreWorld;
using test::CoreWorldOptions;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

using L = DialogueLanguage;

// Two tables loaded in name order: "a_menu" before "b_extra".
struct UIStringsTest : ::testing::Test {
  // Members are destroyed in reverse order, so this folder object outlives the world booted on its
  // path.
  TempFolder res;
  std::optional<CoreWorld> w;
  // Built with the fixture, before SetUp runs, so it is already capturing when the tables are
  // loaded.
  engine::LogCapture log;

  void SetUp() override {
    // Written before a_menu, so creation order and name order disagree: the "menu.jugar" here must
    // still lose to the one in a_menu.
    WriteFile(res.path() + "/KeMuLocalization/UI/b_extra.json", R"([
      {"key": "menu.jugar", "es": "Jugar otra vez"},
      {"key": "extra.formato", "es": "Hola {0}, tienes {1} puntos", "en": "Hi {0}, {1} points"},
      {"key": "extra.roto", "es": "Llave { suelta {0}"}
    ])");
    WriteFile(res.path() + "/KeMuLocalization/UI/a_menu.json", R"([
      {"key": "menu.jugar", "es": "Jugar", "en": "Play", "de": "Spielen"},
      {"key": "menu.solo_es", "es": "Solo espanol", "en": "  ", "de": ""},
      {"key": "menu.vacia", "es": "", "en": "", "de": ""},
      {"key": "", "es": "sin clave"}
    ])");
    // This table cannot be parsed, and it is present in each test of the fixture: one broken file
    // must not cost the texts of the other two.
    WriteFile(res.path() + "/KeMuLocalization/UI/c_rota.json", "{ no es json");
    CoreWorldOptions o;
    o.resourcesRoot = res.path();
    w.emplace(o);
    w->Boot();
  }
};

TEST_F(UIStringsTest, GetFallsBackToSpanishThenToTheBracketedKey) {
  struct Case {
    const char* key;
    L lang;
    const char* text;
  };
  // Raramuri has no text in these rows and takes the Spanish one. Blank counts as absent:
  // "menu.solo_es" holds two spaces in English and still gives "Solo espanol". With Spanish empty
  // too, the key comes back in brackets, but an empty key gives an empty text, not "[]".
  const Case cases[] = {
      {"menu.jugar", L::Spanish, "Jugar"},
      {"menu.jugar", L::English, "Play"},
      {"menu.jugar", L::German, "Spielen"},
      {"menu.jugar", L::Raramuri, "Jugar"},
      {"menu.solo_es", L::English, "Solo espanol"},
      {"menu.solo_es", L::German, "Solo espanol"},
      {"menu.vacia", L::English, "[menu.vacia]"},
      {"no.existe", L::Spanish, "[no.existe]"},
      {"", L::German, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << static_cast<int>(c.lang));
    EXPECT_EQ(UIStrings::Get(c.key, c.lang), c.text);
  }
  // One warning after all these lookups: a repeated key is reported once, not at each Get.
  EXPECT_EQ(log.count(engine::LogLevel::Warning,
                      "[UIStrings] Clave repetida 'menu.jugar' en la tabla 'b_extra'. Se usa la primera."),
            1);
}

TEST_F(UIStringsTest, HasKeyCountsRowsEvenWithoutText) {
  // The row exists although its three texts are empty, so a true HasKey does not promise that Get
  // finds a text.
  EXPECT_TRUE(UIStrings::HasKey("menu.vacia"));
  EXPECT_TRUE(UIStrings::HasKey("extra.formato"));
  EXPECT_FALSE(UIStrings::HasKey("no.existe"));
  EXPECT_FALSE(UIStrings::HasKey(""));
}

TEST_F(UIStringsTest, FormatReplacesPlaceholdersOrGivesTheTextUnformatted) {
  EXPECT_EQ(UIStrings::Format("extra.formato", {"Ana", "12"}), "Hola Ana, tienes 12 puntos");
  EXPECT_EQ(UIStrings::Format("extra.formato", {}), "Hola {0}, tienes {1} puntos");
  EXPECT_EQ(UIStrings::Format("extra.roto", {"x"}), "Llave { suelta {0}") << "stray brace";
  // Formatting is all or nothing: {1} has no value here, so {0} stays unreplaced too, although
  // "Ana" was given.
  EXPECT_EQ(UIStrings::Format("extra.formato", {"Ana"}), "Hola {0}, tienes {1} puntos") << "missing argument";
  LocalizationSettings::SetLanguage(L::English);
  EXPECT_EQ(UIStrings::Format("extra.formato", {"Ana", "12"}), "Hi Ana, 12 points");
  std::string out;
  // Doubled braces print one brace. The number after the comma is a minimum width: 4 puts three
  // spaces before "a", and -3 puts two after "b".
  EXPECT_TRUE(UIStrings::TryFormat("{{{0,4}|{1,-3}}}", {"a", "b"}, out));
  EXPECT_EQ(out, "{   a|b  }");
}

TEST_F(UIStringsTest, FormatCapsAnAuthoredAlignmentWidth) {
  struct Case {
    const char* text;
    bool padsLeft;
  };
  // Too large a width is clamped, not refused, and its sign still picks the side. The last case is
  // the lowest 32-bit integer, whose positive counterpart does not fit in the same type, so a
  // plain negation would overflow.
  const Case cases[] = {
      {"{0,1000}", true},       {"{0,1001}", true},         {"{0,-1001}", false},
      {"{0,2000000000}", true}, {"{0,-2147483648}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    ASSERT_TRUE(UIStrings::TryFormat(c.text, {"km"}, out));
    EXPECT_EQ(out.size(), UIStrings::MaxAlignmentWidth);
    EXPECT_EQ(c.padsLeft ? out.substr(out.size() - 2) : out.substr(0, 2), "km");
  }
}

TEST_F(UIStringsTest, UnDecimalRoundsTiesAwayFromZero) {
  struct Case {
    float value;
    const char* text;
  };
  // 1.25, 0.25 and 2.75 are exact in binary and so true ties. 0.35f is stored slightly below 0.35
  // yet must give "0.4", so rounding the exact stored value would fail. -0.04 rounds to zero and
  // must drop its sign.
  const Case cases[] = {
      {1.25f, "1.3"}, {0.25f, "0.3"},  {-1.25f, "-1.3"}, {2.75f, "2.8"},  {0.35f, "0.4"},
      {1.24f, "1.2"}, {9.95f, "10.0"}, {0.0f, "0.0"},    {-0.04f, "0.0"}, {12.0f, "12.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(UIStrings::UnDecimal(c.value), c.text);
  }
  LocalizationSettings::SetLanguage(L::German);
  EXPECT_EQ(UIStrings::UnDecimal(1.25f), "1,3");
}

TEST(LocalizationSettingsTest, SetLanguageSavesBeforeItsEvent) {
  CoreWorld w;
  w.Boot();
  const std::string prefsFile = w.dataPath() + "/prefs.json";
  std::vector<L> seen;
  std::string savedAtEvent;
  // The handler reads the file from disk during the event, which is how the test tells that saving
  // came first.
  LocalizationSettings::OnLanguageChanged().Subscribe([&](L l) {
    seen.push_back(l);
    savedAtEvent = ReadFile(prefsFile);
  });
  LocalizationSettings::SetLanguage(L::Spanish);  // the current one: nothing happens
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(engine::Prefs::HasKey("KeMu.Language"));
  LocalizationSettings::SetLanguage(L::German);
  EXPECT_EQ(seen, std::vector<L>{L::German});
  EXPECT_NE(savedAtEvent.find("KeMu.Language"), std::string::npos) << savedAtEvent;
  // The file holds the enum's number, so reordering DialogueLanguage would change the language of
  // preferences already saved.
  EXPECT_EQ(engine::Prefs::GetInt("KeMu.Language"), 2);
  EXPECT_FALSE(w.engine().prefs().dirty());
}

TEST(LocalizationSettingsTest, StoredLanguageIsReadOnceAndOutOfRangeIsSpanish) {
  struct Case {
    int stored;
    L lang;
  };
  for (const Case c : {Case{1, L::English}, Case{3, L::Raramuri}, Case{7, L::Spanish}, Case{-1, L::Spanish}}) {
    SCOPED_TRACE(c.stored);
    TempFolder data;
    {
      // The inner scope closes this store and its folder before the world opens the same path.
      engine::DataFolder folder(engine::DataFolderOptions{data.path()});
      engine::PreferenceStore prefs(folder);
      prefs.SetInt("KeMu.Language", c.stored);
      ASSERT_TRUE(prefs.Save());
    }
    CoreWorldOptions o;
    o.world.dataPath = data.path();
    CoreWorld w(o);
    w.Boot();
    EXPECT_EQ(LocalizationSettings::CurrentLanguage(), c.lang);
  }
}

}  // namespace
}  // namespace kemu
