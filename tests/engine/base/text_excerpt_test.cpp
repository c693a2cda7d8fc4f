#include "engine/base/text_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(TextExcerptTest, EscapesWhatWouldBreakALineOrATerminal) {
  struct Case {
    std::string text;
    std::string expected;
    bool utf8;
  };
  const Case cases[] = {
      {"43.73,7.42", "43.73,7.42", true},
      {"", "", true},
      {"a\nb\r\tc", "a\\nb\\r\\tc", true},
      {std::string("nul\0end", 7), "nul\\x00end", true},
      {"\x1b[2Jclear", "\\x1b[2Jclear", true},
      {"del\x7f", "del\\x7f", true},
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J", true},  // a C1 control
      {"Pl\xc3\xa1"
       "ce \xe2\x82\xac \xf0\x9f\x8f\xb0",
       "Pl\xc3\xa1"
       "ce \xe2\x82\xac \xf0\x9f\x8f\xb0",
       true},
      {"\xfb,,,43.73", "\\xfb,,,43.73", false},             // the byte that once aborted kemu-route
      {"cut \xe2\x82", "cut \\xe2\\x82", false},            // a character cut off at the end
      {"\xc0\x80", "\\xc0\\x80", false},                    // overlong NUL
      {"\xed\xa0\x80", "\\xed\\xa0\\x80", false},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", false},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(TextExcerpt(c.text), c.expected);
    EXPECT_EQ(IsValidUtf8(c.text), c.utf8);
  }
}

TEST(TextExcerptTest, LongTextIsCutByCharactersNeverInsideOne) {
  EXPECT_EQ(TextExcerpt(std::string(80, 'a')), std::string(80, 'a'));
  EXPECT_EQ(TextExcerpt(std::string(81, 'a')), std::string(80, 'a') + "...");
  EXPECT_EQ(TextExcerpt("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9...");
  EXPECT_EQ(TextExcerpt("\n\n\n", 2), "\\n\\n...");
  EXPECT_EQ(QuotedExcerpt("abc", 2), "'ab...'");

  // Only the part kept is looked at: a 50 MB line costs no more than a short one.
  const std::string huge(50u << 20, '\x01');
  const std::string excerpt = TextExcerpt(huge);
  EXPECT_EQ(excerpt.size(), 80 * 4 + 3);
  EXPECT_EQ(excerpt.substr(0, 8), "\\x01\\x01");
}

}  // namespace
}  // namespace engine
