/*
 * Checks a whole-file read that reports its text, a message and an errno value in one result. The
 * size limit is inclusive and only regular files are read. Refusals such as a FIFO or an oversized
 * file leave the error at 0, so the message is what explains them.
 */
#include "engine/store/regular_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using kemu::test::TempFolder;
using kemu::test::WriteFile;

TEST(RegularFileTest, ReadsARegularFileWhole) {
  TempFolder temp;
  WriteFile(temp / "net.txt", std::string("v1\n\0\xff", 5));
  // Five bytes with a limit of 5 must pass, and the zero byte and the non-UTF-8 byte 0xFF must
  // come through unchanged.
  const RegularFileRead r = ReadRegularFile(temp / "net.txt", 5);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(*r.text, std::string("v1\n\0\xff", 5));
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.message.empty());
}

// Each refusal comes back at once (a FIFO without a writer would block a plain
// open), names the file and says what it is.
TEST(RegularFileTest, RefusesWhatIsNotARegularFileOrTooLarge) {
  TempFolder temp;
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
  WriteFile(temp / "eleven", "01234567890");
  struct Case {
    std::string path;
    std::string says;
    int error;
  };
  const Case cases[] = {
      {temp.path(), "'" + temp.path() + "' is a directory", EISDIR},
      {temp / "fifo", "'" + temp / "fifo" + "' is not a regular file (fifo)", 0},
      {"/dev/zero", "'/dev/zero' is not a regular file (character device)", 0},
      {temp / "missing", "cannot open '" + temp / "missing" + "': No such file or directory", ENOENT},
      {temp / "eleven", "'" + temp / "eleven" + "' is 11 bytes, more than the 10 allowed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RegularFileRead r = ReadRegularFile(c.path, 10);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, c.says);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(RegularFileTest, AHugeNameIsQuotedCutShort) {
  // The name is far beyond the system's path length limit, so opening fails with ENAMETOOLONG. The
  // message must shorten the quoted name, which also drops the newline at its end.
  const std::string name = "/tmp/" + std::string(100000, 'n') + "\n";
  const RegularFileRead r = ReadRegularFile(name, 10);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, ENAMETOOLONG);
  EXPECT_LT(r.message.size(), 300u) << r.message;
  EXPECT_NE(r.message.find("nnn...'"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace engine
