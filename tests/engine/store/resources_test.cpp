/*
 * Checks that text assets are found below one root folder, loaded once and then shared by pointer.
 * LoadText returns one asset or null, LoadAll walks a folder, and both hand out the same object
 * for the same file. Paths that leave the root are refused with a logged error, while a merely
 * missing asset stays silent. ParseJson names the asset's path when the text is broken, and the
 * Resources facade forwards to the installed folder.
 */
#include "engine/store/resources.h"

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
namespace {

using kemu::test::TempFolder;
using kemu::test::WriteFile;

// The authored files, written before the folder under test is opened.
struct ResourceFiles {
  explicit ResourceFiles(const TempFolder& temp) {
    WriteFile(temp / "res/UI/strings.json", R"({"entries": []})");
    WriteFile(temp / "res/UI/strings.txt", "shadowed by the .json");
    WriteFile(temp / "res/UI/menu.txt", "menu text");
    WriteFile(temp / "res/UI/bare", "no extension");
    WriteFile(temp / "res/UI/zz/alpha.json", "{}");
    WriteFile(temp / "res/UI/logo.png", "not text");
    WriteFile(temp / "res/UI/.hidden.json", "{}");
    WriteFile(temp / "secret.txt", "outside the root");
  }
};

class ResourcesTest : public ::testing::Test {
 protected:
  static std::vector<std::string> Names(const std::vector<TextAssetPtr>& assets) {
    std::vector<std::string> names;
    for (const auto& asset : assets) names.push_back(asset->name + "=" + asset->path);
    return names;
  }

  // Order matters: the files must exist before `resources` opens the root, and `temp` must outlive
  // both.
  TempFolder temp;
  ResourceFiles files{temp};
  ResourceFolder resources{temp / "res"};
};

// An extension in the path picks that file even when a .json of the same name exists. Double
// slashes and "." are normalized, so "UI//zz/./alpha" ends as UI/zz/alpha.json.
TEST_F(ResourcesTest, LoadTextTriesJsonThenTxtThenTheBareName) {
  const struct {
    const char* path;
    const char* name;
    const char* file;
    const char* text;
  } cases[] = {
      {"UI/strings", "strings", "UI/strings.json", R"({"entries": []})"},
      {"UI/strings.txt", "strings", "UI/strings.txt", "shadowed by the .json"},
      {"UI/menu", "menu", "UI/menu.txt", "menu text"},
      {"UI/bare", "bare", "UI/bare", "no extension"},
      {"UI//zz/./alpha", "alpha", "UI/zz/alpha.json", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TextAssetPtr asset = resources.LoadText(c.path);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name, c.name);
    EXPECT_EQ(asset->path, c.file);
    EXPECT_EQ(asset->text, c.text);
  }
}

TEST_F(ResourcesTest, EachFileIsLoadedOnceAndShared) {
  const TextAssetPtr first = resources.LoadText("UI/menu");
  WriteFile(temp / "res/UI/menu.txt", "edited after the first load");
  // Compares pointers: the same object comes back, so the edit on disk is not seen.
  EXPECT_EQ(resources.LoadText("UI/menu"), first);
  EXPECT_EQ(first->text, "menu text");

  const std::vector<TextAssetPtr> all = resources.LoadAll("UI");
  const auto menu = std::find_if(all.begin(), all.end(), [](const auto& a) { return a->name == "menu"; });
  ASSERT_NE(menu, all.end());
  EXPECT_EQ(*menu, first);
  EXPECT_EQ(resources.LoadAll("UI")[0], all[0]);
}

TEST_F(ResourcesTest, LoadAllListsTextAssetsBelowTheFolderSortedByName) {
  // The sort is by asset name, not by path, which puts UI/zz/alpha.json first. The .png and the
  // hidden file are left out; both files named strings are listed, although LoadText prefers the
  // .json.
  EXPECT_EQ(Names(resources.LoadAll("UI")),
            (std::vector<std::string>{"alpha=UI/zz/alpha.json", "bare=UI/bare", "menu=UI/menu.txt",
                                      "strings=UI/strings.json", "strings=UI/strings.txt"}));
  EXPECT_EQ(Names(resources.LoadAll("UI/zz/")), (std::vector<std::string>{"alpha=UI/zz/alpha.json"}));
  EXPECT_TRUE(resources.LoadAll("Missing").empty());
}

TEST_F(ResourcesTest, MissingAssetIsNullWithoutAMessage) {
  LogCapture log;
  EXPECT_EQ(resources.LoadText("UI/nothing"), nullptr);
  EXPECT_EQ(resources.LoadText("UI/zz"), nullptr);  // a folder is not an asset
  EXPECT_TRUE(log.lines().empty());

  ResourceFolder none(temp / "no-such-root");
  EXPECT_EQ(none.LoadText("UI/menu"), nullptr);
  EXPECT_TRUE(log.contains("does not exist"));
}

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefused) {
  // The link lies inside the root but its target does not, so a check of the path text alone would
  // let it through.
  std::filesystem::create_symlink(temp / "secret.txt", temp / "res/UI/link.txt");
  // secret.txt really exists beside the root, so null here means refused, not missing.
  // "UI/../../secret" goes down one folder and up two.
  for (const char* path : {"../secret", "UI/../../secret", "/etc/hostname", "", "UI/link"}) {
    SCOPED_TRACE(path);
    LogCapture log;
    EXPECT_EQ(resources.LoadText(path), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error, "[Resources]"), 1);
  }
  LogCapture log;
  EXPECT_TRUE(resources.LoadAll("..").empty());
  const auto all = Names(resources.LoadAll("UI"));
  EXPECT_EQ(std::count(all.begin(), all.end(), "link=UI/link.txt"), 0);
}

TEST_F(ResourcesTest, ParseJsonNamesTheBrokenAsset) {
  LogCapture log;
  EXPECT_TRUE(ParseJson(*resources.LoadText("UI/strings")).has_value());
  EXPECT_FALSE(ParseJson(*resources.LoadText("UI/menu")).has_value());
  EXPECT_EQ(log.count(LogLevel::Error, "'UI/menu.txt' is not valid JSON"), 1);
}

TEST_F(ResourcesTest, ParseJsonRefusesANumberBeyondADouble) {
  LogCapture log;
  // 1e400 follows the JSON grammar but lies beyond the largest double, about 1.8e308, so it must
  // be refused and not read as infinity.
  const TextAsset asset{"big", "UI/big.json", R"([{"key": "a", "es": 1e400}])"};
  EXPECT_FALSE(ParseJson(asset).has_value());
  EXPECT_EQ(log.count(LogLevel::Error, "'UI/big.json' is not valid JSON"), 1);
}

TEST_F(ResourcesTest, FacadeWithoutFolderReadsEverythingAsMissing) {
  LogCapture log;
  Resources::Use(nullptr);
  EXPECT_EQ(Resources::CurrentOrNull(), nullptr);
  EXPECT_EQ(Resources::LoadText("UI/menu"), nullptr);
  EXPECT_TRUE(Resources::LoadAll("UI").empty());
  // One error covers the three calls above.
  EXPECT_EQ(log.count(LogLevel::Error, "No resource folder is installed"), 1);
  Resources::Use(&resources);
  EXPECT_EQ(Resources::LoadText("UI/menu"), resources.LoadText("UI/menu"));
  // Detaches the facade before the fixture's folder is destroyed.
  Resources::Use(nullptr);
}

}  // namespace
}  // namespace engine
