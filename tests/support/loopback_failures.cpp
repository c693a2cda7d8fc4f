// Makes every problem a loopback server reports (no certificate, no port, a
// connection it lost track of) a failure of the running test, wherever the
// server was made, so that no test has to ask each server. Linked whole into
// every test executable (tests/CMakeLists.txt): nothing refers to it.

#include <gtest/gtest.h>

#include <string>

#include "tools/loopback/loopback_server.h"

namespace {

const bool kReporting = [] {
  kemu::loopback::SetErrorReporter([](const std::string& problem) { ADD_FAILURE() << problem; });
  return true;
}();

}  // namespace
