/*
 * Checks file storage in one private folder against a real temporary directory: how the folder is
 * made, chosen and cleaned at start, and how files in it are written, appended, read, moved aside
 * and removed. Constructing a DataFolder does the set-up, and ok() tells whether the folder can be
 * used. After that, failures come back as false or an empty optional and the tests look for a log
 * line, so a LogCapture is opened before the failing call. DataFiles offers the same helpers
 * through one installed folder, which a test must uninstall before that folder dies.
 */
#include "engine/store/data_folder.h"

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace engine {
namespace {

using kemu::test::EntriesOf;
using kemu::test::ModeOf;
using kemu::test::ReadFile;
using kemu::test::TempFolder;
using kemu::test::WriteFile;

class DataFolderTest : public ::testing::Test {
 protected:
  TempFolder temp;
  DataFolder folder{{temp / "data"}};
};

TEST_F(DataFolderTest, CreatesMissingFoldersOwnerOnly) {
  // The trailing slash must be gone from path(), and both levels are made here, so a as well as b
  // has to be 0700.
  DataFolder nested({temp / "a/b/"});
  EXPECT_TRUE(nested.ok());
  EXPECT_EQ(nested.path(), temp / "a/b");
  EXPECT_EQ(ModeOf(temp / "a"), 0700);
  EXPECT_EQ(ModeOf(temp / "a/b"), 0700);
}

TEST_F(DataFolderTest, FolderThatCannotBeMadeFailsEveryHelper) {
  LogCapture log;
  WriteFile(temp / "plain", "a file, not a folder");
  // plain is a regular file, so no folder can be made below it. The object still exists after
  // that, and its helpers return failure.
  DataFolder broken({temp / "plain/sub"});
  EXPECT_FALSE(broken.ok());
  EXPECT_EQ(log.count(LogLevel::Error, temp / "plain/sub"), 1);
  EXPECT_FALSE(broken.WriteAtomic("x", "y"));
  EXPECT_FALSE(broken.AppendLine("x", "y"));
  EXPECT_FALSE(broken.ReadText("x").has_value());
}

// A folder that exists but takes no files (a file in its place, /proc) is
// found out at start-up, not at the first save.
TEST_F(DataFolderTest, FolderThatTakesNoFilesIsUnusable) {
  WriteFile(temp / "plain", "a file, not a folder");
  for (const std::string& path : {temp / "plain", std::string("/proc")}) {
    SCOPED_TRACE(path);
    LogCapture log;
    DataFolder unusable({path});
    EXPECT_FALSE(unusable.ok());
    EXPECT_EQ(log.count(LogLevel::Error, "'" + path + "'"), 1);
  }
}

// Writes cut short by a kill leave their temporaries behind; the next start
// removes those, and only those: a foreign file, a folder or a link with a
// like name, and the temporary of a write still running stay.
TEST(DataFolderStartTest, RemovesStaleTemporariesOfItsOwnNamingOnly) {
  // No fixture here: the leftovers must be on disk before the DataFolder is constructed, since its
  // constructor does the clearing.
  TempFolder temp;
  const std::string data = temp / "data";
  // The naming is a leading dot, the target's name, .tmp- and six letters or digits.
  const std::set<std::string> ours = {".prefs.json.tmp-a1B2c3", ".kemu_forensics.log.tmp-ZZZZZZ",
                                      ".KemuSessionState.txt.tmp-000000"};
  // Apart from the plain prefs.json, each name breaks one part of that pattern: no leading dot,
  // five characters, a trailing ~, an underscore among the six, or no target name.
  const std::set<std::string> foreign = {"prefs.json",
                                         "prefs.json.tmp-a1B2c3",
                                         ".prefs.json.tmp-a1B2c",
                                         ".prefs.json.tmp-a1B2c3~",
                                         ".prefs.json.tmp-a1B_c3",
                                         ".tmp-a1B2c3"};
  for (const std::string& name : ours) WriteFile(data + "/" + name, "half a write");
  for (const std::string& name : foreign) WriteFile(data + "/" + name, "not ours");
  std::filesystem::create_directory(data + "/.folder.tmp-abcdef");
  WriteFile(temp / "outside", "keep");
  std::filesystem::create_symlink(temp / "outside", data + "/.link.tmp-abcdef");
  WriteFile(data + "/.busy.tmp-abcdef", "being written");
  const int busy = ::open((data + "/.busy.tmp-abcdef").c_str(), O_RDONLY | O_CLOEXEC);
  // The lock marks the write as still running. flock ties it to this open file, so another open of
  // the same file conflicts even within one process; the descriptor must stay open until the
  // constructor has run.
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  LogCapture log;
  DataFolder folder({data});
  ::close(busy);
  ASSERT_TRUE(folder.ok());
  std::set<std::string> kept = foreign;
  kept.insert({".folder.tmp-abcdef", ".link.tmp-abcdef", ".busy.tmp-abcdef"});
  EXPECT_EQ(EntriesOf(data), kept);
  EXPECT_EQ(ReadFile(temp / "outside"), "keep");
  EXPECT_EQ(log.count(LogLevel::Info, "Removed 3 temporary files"), 1);
}

TEST(DataFolderPathTest, DefaultFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // An empty value counts as unset, and a trailing slash gives no double one. When neither
  // variable is an absolute path the result is empty, not a path relative to the working folder.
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
    // A std::string must not be built from a null pointer, so unset values are spelled out.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(DataFolder::DefaultPathFor(c.xdg, c.home), c.expected);
  }
}

TEST(DataFolderPathTest, DataDirArgumentInBothForms) {
  const char* separate[] = {"kemu", "--verbose", "--data-dir", "/srv/kemu"};
  const char* joined[] = {"kemu", "--data-dir=/srv/kemu2"};
  const char* dangling[] = {"kemu", "--data-dir"};
  // Starts with --data-dir but is another option, so matching by that prefix alone would be wrong.
  const char* other[] = {"kemu", "--data-directory=/x"};
  EXPECT_EQ(DataFolder::PathFromArguments(4, separate), "/srv/kemu");
  EXPECT_EQ(DataFolder::PathFromArguments(2, joined), "/srv/kemu2");
  EXPECT_EQ(DataFolder::PathFromArguments(2, dangling), "");
  EXPECT_EQ(DataFolder::PathFromArguments(2, other), "");
}

TEST_F(DataFolderTest, WriteAtomicReplacesTheFileOwnerOnlyWithoutLeftovers) {
  ASSERT_TRUE(folder.WriteAtomic("state.txt", "RUNNING"));
  // The second write goes over an existing file; the single entry found at the end shows that no
  // temporary stayed behind.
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

// A FIFO or a folder planted under a data file's name is refused at once
// (opening a FIFO plainly would wait for a writer forever).
TEST_F(DataFolderTest, ReadingWhatIsNotARegularFileFailsWithoutBlocking) {
  ASSERT_EQ(::mkfifo((temp / "data/prefs.json").c_str(), 0600), 0);
  std::filesystem::create_directory(temp / "data/state.txt");
  LogCapture log;
  EXPECT_FALSE(folder.ReadText("prefs.json").has_value());
  EXPECT_FALSE(folder.ReadText("state.txt").has_value());
  EXPECT_EQ(log.count(LogLevel::Error, "prefs.json' is not a regular file (fifo)"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "state.txt' is a directory"), 1);
}

TEST_F(DataFolderTest, AppendLineAddsLinesToAnOwnerOnlyFile) {
  ASSERT_TRUE(folder.AppendLine("log.txt", "first"));
  // An empty line is still a line and adds a bare newline.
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
  // The outside file exists, so ../outside would reach it if it were let through. a..b is refused
  // too, though it holds no slash.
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
  // prefs.corrupt is taken by the first copy, so the second gets -2 appended and both contents
  // survive.
  EXPECT_EQ(folder.MoveAside("prefs", ".corrupt"), "prefs.corrupt-2");
  EXPECT_FALSE(folder.Exists("prefs"));
  EXPECT_EQ(folder.ReadText("prefs.corrupt"), "first");
  EXPECT_EQ(folder.ReadText("prefs.corrupt-2"), "second");
}

TEST_F(DataFolderTest, FacadeWithoutFolderFailsAndLogsOnce) {
  LogCapture log;
  // The facade works on one current folder for the process. With none installed both calls fail,
  // and the log holds one line, not two.
  DataFiles::Use(nullptr);
  EXPECT_FALSE(DataFiles::AppendLine("x", "y"));
  EXPECT_FALSE(DataFiles::ReadText("x").has_value());
  EXPECT_EQ(log.count(LogLevel::Error, "No data folder is installed"), 1);

  DataFiles::Use(&folder);
  EXPECT_TRUE(DataFiles::AppendLine("x", "y"));
  EXPECT_EQ(DataFiles::ReadText("x"), "y\n");
  EXPECT_EQ(DataFiles::Path(), folder.path());
  // Uninstalled again because the folder is a member of the fixture and the facade would keep
  // pointing at it after the test.
  DataFiles::Use(nullptr);
}

}  // namespace
}  // namespace engine
