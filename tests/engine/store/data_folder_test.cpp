#include "engine/store/data_folder.h"

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

namespace engine {
namespace {

using testing::EntriesOf;
using testing::ModeOf;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

class DataFolderTest : public ::testing::Test {
 protected:
  TempFolder temp;
  DataFolder folder{{temp / "data"}};
};

TEST_F(DataFolderTest, CreatesMissingFoldersOwnerOnly) {
  DataFolder nested({temp / "a/b/"});
  EXPECT_TRUE(nested.ok());
  EXPECT_EQ(nested.path(), temp / "a/b");
  EXPECT_EQ(ModeOf(temp / "a"), 0700);
  EXPECT_EQ(ModeOf(temp / "a/b"), 0700);
}

TEST_F(DataFolderTest, FolderThatCannotBeMadeFailsEveryHelper) {
  LogCapture log;
  WriteFile(temp / "plain", "a file, not a folder");
  DataFolder broken({temp / "plain/sub"});
  EXPECT_FALSE(broken.ok());
  EXPECT_EQ(log.count(LogLevel::Error, temp / "plain/sub"), 1);
  EXPECT_FALSE(broken.WriteAtomic("x", "y"));
  EXPECT_FALSE(broken.AppendLine("x", "y"));
  EXPECT_FALSE(broken.ReadText("x").has_value());
}

TEST(DataFolderPathTest, DefaultFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/xdg", "/home/u", "/xdg/kemu"},
      {"/xdg/", "/home/u", "/xdg/kemu"},
      {nullptr, "/home/u", "/home/u/.local/share/kemu"},
      {"", "/home/u", "/home/u/.local/share/kemu"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/kemu"},  // relative XDG values are ignored
      {nullptr, nullptr, ""},
      {nullptr, "relative-home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(DataFolder::DefaultPathFor(c.xdg, c.home), c.expected);
  }
}

TEST(DataFolderPathTest, DataDirArgumentInBothForms) {
  const char* separate[] = {"kemu", "--verbose", "--data-dir", "/srv/kemu"};
  const char* joined[] = {"kemu", "--data-dir=/srv/kemu2"};
  const char* dangling[] = {"kemu", "--data-dir"};
  const char* other[] = {"kemu", "--data-directory=/x"};
  EXPECT_EQ(DataFolder::PathFromArguments(4, separate), "/srv/kemu");
  EXPECT_EQ(DataFolder::PathFromArguments(2, joined), "/srv/kemu2");
  EXPECT_EQ(DataFolder::PathFromArguments(2, dangling), "");
  EXPECT_EQ(DataFolder::PathFromArguments(2, other), "");
}

TEST_F(DataFolderTest, WriteAtomicReplacesTheFileOwnerOnlyWithoutLeftovers) {
  ASSERT_TRUE(folder.WriteAtomic("state.txt", "RUNNING"));
  ASSERT_TRUE(folder.WriteAtomic("state.txt", "CLEAN_EXIT"));
  EXPECT_EQ(folder.ReadText("state.txt"), "CLEAN_EXIT");
  EXPECT_EQ(ModeOf(temp / "data/state.txt"), 0600);
  EXPECT_EQ(EntriesOf(folder.path()), (std::set<std::string>{"state.txt"}));
}

TEST_F(DataFolderTest, FailedWriteKeepsTheOldFileAndRemovesItsTemporary) {
  LogCapture log;
  std::filesystem::create_directory(temp / "data/taken");  // renaming a file over a folder fails
  EXPECT_FALSE(folder.WriteAtomic("taken", "new"));
  EXPECT_EQ(log.count(LogLevel::Error, "taken"), 1);
  EXPECT_EQ(EntriesOf(folder.path()), (std::set<std::string>{"taken"}));
}

TEST_F(DataFolderTest, AppendLineAddsLinesToAnOwnerOnlyFile) {
  ASSERT_TRUE(folder.AppendLine("log.txt", "first"));
  ASSERT_TRUE(folder.AppendLine("log.txt", ""));
  ASSERT_TRUE(folder.AppendLine("log.txt", "third"));
  EXPECT_EQ(folder.ReadText("log.txt"), "first\n\nthird\n");
  EXPECT_EQ(ModeOf(temp / "data/log.txt"), 0600);
}

TEST_F(DataFolderTest, SizeExistsAndRemove) {
  EXPECT_FALSE(folder.FileSize("f").has_value());
  EXPECT_FALSE(folder.Exists("f"));
  EXPECT_FALSE(folder.ReadText("f").has_value());
  ASSERT_TRUE(folder.WriteAtomic("f", "abc"));
  EXPECT_EQ(folder.FileSize("f"), 3u);
  EXPECT_TRUE(folder.Exists("f"));
  EXPECT_TRUE(folder.Remove("f"));
  EXPECT_FALSE(folder.Exists("f"));
  EXPECT_TRUE(folder.Remove("f"));  // already gone counts as removed
}

TEST_F(DataFolderTest, NamesThatLeaveTheFolderAreRefused) {
  WriteFile(temp / "outside", "keep");
  for (const char* name : {"../outside", "sub/file", "..", ".", "", "/tmp/x", "a..b"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_FALSE(DataFolder::IsPlainName(name));
    EXPECT_FALSE(folder.WriteAtomic(name, "overwritten"));
    EXPECT_FALSE(folder.AppendLine(name, "appended"));
    EXPECT_FALSE(folder.ReadText(name).has_value());
    EXPECT_FALSE(folder.Remove(name));
    EXPECT_GE(log.count(LogLevel::Error, "not a plain file name"), 4);
  }
  EXPECT_EQ(ReadFile(temp / "outside"), "keep");
  EXPECT_TRUE(EntriesOf(folder.path()).empty());
}

TEST_F(DataFolderTest, MoveAsideNeverReplacesAnEarlierCopy) {
  ASSERT_TRUE(folder.WriteAtomic("prefs", "first"));
  EXPECT_EQ(folder.MoveAside("prefs", ".corrupt"), "prefs.corrupt");
  ASSERT_TRUE(folder.WriteAtomic("prefs", "second"));
  EXPECT_EQ(folder.MoveAside("prefs", ".corrupt"), "prefs.corrupt-2");
  EXPECT_FALSE(folder.Exists("prefs"));
  EXPECT_EQ(folder.ReadText("prefs.corrupt"), "first");
  EXPECT_EQ(folder.ReadText("prefs.corrupt-2"), "second");
}

TEST_F(DataFolderTest, FacadeWithoutFolderFailsAndLogsOnce) {
  LogCapture log;
  DataFiles::Use(nullptr);
  EXPECT_FALSE(DataFiles::AppendLine("x", "y"));
  EXPECT_FALSE(DataFiles::ReadText("x").has_value());
  EXPECT_EQ(log.count(LogLevel::Error, "No data folder is installed"), 1);

  DataFiles::Use(&folder);
  EXPECT_TRUE(DataFiles::AppendLine("x", "y"));
  EXPECT_EQ(DataFiles::ReadText("x"), "y\n");
  EXPECT_EQ(DataFiles::Path(), folder.path());
  DataFiles::Use(nullptr);
}

}  // namespace
}  // namespace engine
