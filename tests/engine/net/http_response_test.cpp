/*
 * Feeds raw header lines one after another into a single HttpResponse and checks the reason and
 * headers left in it.
 */
#include "engine/net/http_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

HttpResponse Read(const std::vector<std::string>& lines) {
  HttpResponse answer;
  for (const std::string& line : lines) ReadAnswerHeaderLine(answer, line);
  return answer;
}

TEST(HttpResponseTest, HeaderLinesOfTheLastAnswerAreKept) {
  // The second status line drops X-Interim, which belonged to the 100 answer. A line starting with
  // a tab continues the value before it, joined by one blank, and lines without a colon or a name
  // are passed over.
  const HttpResponse answer = Read({"HTTP/1.1 100 Continue\r\n", "X-Interim: yes\r\n", "\r\n",
                                    "HTTP/1.1 404 Not Found\r\n", "Content-Type:  text/html \r\n", "X-Folded: one\r\n",
                                    "\t two\r\n", "no header here\r\n", ": nameless\r\n", "\r\n"});
  EXPECT_EQ(answer.reason, "Not Found");
  const HttpHeaders expected = {{"Content-Type", "text/html"}, {"X-Folded", "one two"}};
  EXPECT_EQ(answer.headers, expected);
}

TEST(HttpResponseTest, ControlBytesInTheReasonBecomeBlanks) {
  // The reason phrase reaches logs and error texts: it must not start a line of its own.
  EXPECT_EQ(Read({"HTTP/1.1 403 Forbidden\rFake log line\r\n"}).reason, "Forbidden Fake log line");
  // ESC and DEL each turn into a blank; the one at the end is then trimmed.
  EXPECT_EQ(Read({"HTTP/1.1 500 Bad\x1b[2J\x7f\r\n"}).reason, "Bad [2J");
  EXPECT_EQ(Read({"HTTP/2 200\r\n"}).reason, "");
}

}  // namespace
}  // namespace engine
