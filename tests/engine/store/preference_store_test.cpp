/*
 * Checks that typed preferences held in memory reach prefs.json only through Save and come back
 * with the same types and values. Several tests take the same path: one store sets values and
 * saves, then a second store opened on the same folder reads them, which stands for a restart. A
 * file that cannot be used is moved aside and the store starts empty. The Prefs facade passes its
 * calls to the store last given to Use.
 */
#include "engine/store/preference_store.h"

#include "engine/base/log.h"
#include "engine/store/data_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>

namespace engine {
namespace {

using kemu::test::EntriesOf;
using kemu::test::ModeOf;
using kemu::test::ReadFile;
using kemu::test::TempFolder;
using kemu::test::WriteFile;

class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::string FilePath() const { return folder.path() + "/prefs.json"; }

  TempFolder temp;
  // The data folder lies inside the temporary one, so `temp` must be declared first: members are
  // built in declaration order and destroyed in reverse.
  DataFolder folder{{temp / "data"}};
};

TEST_F(PreferenceStoreTest, SavedValuesSurviveARestartUnsavedOnesDoNot) {
  {
    PreferenceStore store(folder);
    store.SetInt("KeMu.Language", 2);
    store.SetFloat("kemu_vol_general", 0.35f);
    store.SetString("kemu_session_token", "abc");
    ASSERT_TRUE(store.Save());
    // Set after the last Save, so it lives only in this store; the restarted one must hold 3 keys,
    // not 4.
    store.SetInt("unsaved", 7);
  }
  PreferenceStore restarted(folder);
  EXPECT_EQ(restarted.GetInt("KeMu.Language"), 2);
  EXPECT_FLOAT_EQ(restarted.GetFloat("kemu_vol_general"), 0.35f);
  EXPECT_EQ(restarted.GetString("kemu_session_token"), "abc");
  EXPECT_FALSE(restarted.HasKey("unsaved"));
  EXPECT_EQ(restarted.size(), 3u);
}

TEST_F(PreferenceStoreTest, ValuesComeBackExactlyWithTheirTypes) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  {
    PreferenceStore store(folder);
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    store.SetFloat("one", 1.0f);  // must stay a float, not turn into the integer 1
    store.SetFloat("tenth", 0.1f);
    // JSON has no literals for infinity or NaN, so the file must carry them some other way. NaN
    // never equals itself, hence the isnan check below.
    store.SetFloat("inf", -kInf);
    store.SetFloat("nan", std::nanf(""));
    store.SetString("empty", "");
    store.SetString("text", "línea 1\n\"comillas\" {\"json\": [1]} \t ñ ü 漢");
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(folder);
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(store.GetFloat("one"), 1.0f);
  // Reading the float as an int must give the default -5; getting 1 would mean the file had lost
  // the type.
  EXPECT_EQ(store.GetInt("one", -5), -5);
  EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(store.GetFloat("inf"), -kInf);
  EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetString("text"), "línea 1\n\"comillas\" {\"json\": [1]} \t ñ ü 漢");
}

// No conversion happens between types, not even for the text "7" read as an int. A key holds one
// value with one type, so setting it under another type replaces the old entry.
TEST_F(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefault) {
  PreferenceStore store(folder);
  store.SetInt("i", 5);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "7");
  EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("i", "d"), "d");
  EXPECT_EQ(store.GetInt("f", -1), -1);
  EXPECT_EQ(store.GetInt("s", -1), -1);
  EXPECT_EQ(store.GetInt("missing", -1), -1);
  EXPECT_EQ(store.GetInt("missing"), 0);

  store.SetString("i", "now text");  // another type replaces the value
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(PreferenceStoreTest, DeletionsPersist) {
  {
    PreferenceStore store(folder);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    store.DeleteKey("a");
    store.DeleteKey("never there");
    ASSERT_TRUE(store.Save());
  }
  {
    PreferenceStore store(folder);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    store.DeleteAll();
    EXPECT_EQ(store.size(), 0u);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(PreferenceStore(folder).size(), 0u);
}

TEST_F(PreferenceStoreTest, SaveWritesOneOwnerOnlyFileAndOnlyWhenChanged) {
  PreferenceStore store(folder);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(folder.Exists("prefs.json"));  // nothing to write yet

  store.SetInt("a", 1);
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());
  // The listing holds prefs.json alone, so a save leaves no helper file behind. Only the owner may
  // read the file or enter the folder, which matters because preferences can hold a session token.
  EXPECT_EQ(EntriesOf(folder.path()), (std::set<std::string>{"prefs.json"}));
  EXPECT_EQ(ModeOf(FilePath()), 0600);
  EXPECT_EQ(ModeOf(folder.path()), 0700);

  store.SetInt("a", 1);  // same value: nothing changed
  EXPECT_FALSE(store.dirty());
}

// Each row plants an unusable file and opens a store on it. The store must start empty, warn once
// and move the file aside with its bytes unchanged.
TEST_F(PreferenceStoreTest, UnusableFileIsKeptAsideAndTheStoreStartsEmpty) {
  std::string truncated;
  {
    PreferenceStore store(folder);
    store.SetString("kemu_session_token", "abc");
    store.SetInt("KeMu.Language", 1);
    ASSERT_TRUE(store.Save());
    const std::string whole = ReadFile(FilePath());
    truncated = whole.substr(0, whole.size() / 2);
  }
  // The number rows sit at the edges: 4294967296 is 2^32 and would wrap to 0 if cut to 32 bits,
  // 2147483648 is one above the largest int, and 1e300 fits a double but not a float, whose
  // maximum is about 3.4e38.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"truncated save", truncated},
      {"empty file", ""},
      {"not json", "{nope"},
      {"json array", "[1, 2]"},
      {"no values", R"({"format": 1})"},
      {"newer format", R"({"format": 2, "values": {}})"},
      {"format as text", R"({"format": "1", "values": {}})"},
      {"int as text", R"({"format": 1, "values": {"k": {"int": "5"}}})"},
      {"int beyond 32 bits", R"({"format": 1, "values": {"k": {"int": 4294967296}}})"},
      {"int just above 32 bits", R"({"format": 1, "values": {"k": {"int": 2147483648}}})"},
      {"int below 32 bits", R"({"format": 1, "values": {"k": {"int": -2147483649}}})"},
      {"float beyond float", R"({"format": 1, "values": {"k": {"float": 1e300}}})"},
      {"unknown type", R"({"format": 1, "values": {"k": {"bool": true}}})"},
      {"two types", R"({"format": 1, "values": {"k": {"int": 1, "float": 2}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the copy left by the previous row, so the one read below can only come from this row.
    std::filesystem::remove(folder.path() + "/prefs.json.corrupt");
    WriteFile(FilePath(), c.text);
    LogCapture log;
    PreferenceStore store(folder);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(log.count(LogLevel::Warning, FilePath()), 1);
    EXPECT_TRUE(log.contains("kept as 'prefs.json.corrupt'"));
    EXPECT_EQ(ReadFile(folder.path() + "/prefs.json.corrupt"), c.text);
    EXPECT_FALSE(folder.Exists("prefs.json"));
  }
  PreferenceStore store(folder);
  store.SetInt("fresh", 1);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(folder).GetInt("fresh"), 1);
}

TEST_F(PreferenceStoreTest, FailedSaveIsReportedAndKeepsTheValues) {
  LogCapture log;
  PreferenceStore store(folder);
  store.SetInt("a", 1);
  // A directory at the target path makes the write fail whatever user runs the test, which
  // permission bits would not do for root.
  std::filesystem::create_directory(FilePath());  // a folder where the file should go
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.count(LogLevel::Error, "Preferences could not be saved"), 1);
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, InvalidUtf8IsWarnedAndSavedWithReplacementCharacters) {
  LogCapture log;
  {
    PreferenceStore store(folder);
    store.SetString("name", "ok\xff");
    EXPECT_EQ(log.count(LogLevel::Warning, "'name' is not valid UTF-8"), 1);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(PreferenceStore(folder).GetString("name"), "ok\xEF\xBF\xBD");
}

TEST_F(PreferenceStoreTest, PrefsFacadeForwardsAndWithoutStoreAnswersDefaults) {
  LogCapture log;
  // With no store installed, setters are dropped and getters return the caller's default. The five
  // calls before the count log one error between them.
  Prefs::Use(nullptr);
  Prefs::SetInt("a", 5);
  EXPECT_EQ(Prefs::GetInt("a", 9), 9);
  EXPECT_EQ(Prefs::GetString("s", "d"), "d");
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(log.count(LogLevel::Error, "No preference store is installed"), 1);

  PreferenceStore store(folder);
  Prefs::Use(&store);
  Prefs::SetInt("a", 5);
  Prefs::SetFloat("f", 0.5f);
  Prefs::SetString("s", "x");
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(PreferenceStore(folder).GetInt("a"), 5);
  Prefs::DeleteKey("a");
  EXPECT_FALSE(store.HasKey("a"));
  Prefs::DeleteAll();
  EXPECT_EQ(store.size(), 0u);
  // Prefs still points at the local store, so it is cleared before that store is destroyed.
  Prefs::Use(nullptr);
}

}  // namespace
}  // namespace engine
