// A loopback server that cannot start says why instead of throwing, and tells
// the process's error reporter (which, in tests, fails the running test).

#include "tools/loopback/loopback_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemu::loopback {
namespace {

// Collects what servers report while it lives, in place of the test's reporter.
class ReportedProblems {
 public:
  ReportedProblems()
      : previous_(SetErrorReporter([this](const std::string& problem) { problems_.push_back(problem); })) {}
  ~ReportedProblems() { SetErrorReporter(previous_); }
  ReportedProblems(const ReportedProblems&) = delete;
  ReportedProblems& operator=(const ReportedProblems&) = delete;

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
  ErrorReporter previous_;
};

TEST(LoopbackServerTest, StartsOnAFreePortOfTheLoopback) {
  LoopbackServer server({.tls = true});
  ASSERT_TRUE(server.ok()) << server.error();
  EXPECT_GT(server.port(), 0);
  EXPECT_EQ(server.origin(), "https://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(server.url("api"), server.origin() + "/api");
}

TEST(LoopbackServerTest, ACertificateItCannotReadIsAnErrorItNames) {
  const ReportedProblems reported;
  const LoopbackServer server({.tls = true, .certFile = "/nonexistent/cert.pem"});
  EXPECT_FALSE(server.ok());
  EXPECT_NE(server.error().find("/nonexistent/cert.pem"), std::string::npos) << server.error();
  EXPECT_EQ(reported.problems(), std::vector<std::string>{server.error()});
}

TEST(LoopbackServerTest, APortInUseIsAnErrorItNames) {
  const LoopbackServer first;
  ASSERT_TRUE(first.ok()) << first.error();
  const ReportedProblems reported;
  const LoopbackServer second({.port = first.port()});
  EXPECT_FALSE(second.ok());
  EXPECT_NE(second.error().find(std::to_string(first.port())), std::string::npos) << second.error();
  EXPECT_EQ(reported.problems().size(), 1u);
}

}  // namespace
}  // namespace kemu::loopback
