/*
 * Gives each test its own backend model behind a live HTTP server, so requests cross a real socket
 * while time moves only when a test moves it. SetUp installs the model as the server's default
 * handler and seeds two players, whose ids land in adult_ and minor_. Send and Login then go
 * through one shared client, and Advance shifts the clock that the model reads.
 */
#pragma once
// A backend model on a manual clock, served by a loopback server and reached
// with a real HTTP client, with one adult and one guarded minor seeded.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "tests/tools/loopback/backend_exchange.h"
#include "tools/loopback/kemu_backend_model.h"
#include "tools/loopback/loopback_server.h"

namespace kemu::loopback {

class BackendModelTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 1'700'000'000;  // 2023-11-14T22:13:20Z
  static constexpr const char* kAdultPassword = "Clave#2024";
  static constexpr const char* kMinorPassword = "Nino#2024x";
  static constexpr const char* kPin = "4821";

  explicit BackendModelTest(KemuBackendOptions options = {}) : model_(WithClock(std::move(options))) {}

  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << server_.error();
    server_.SetDefaultHandler(model_.AsHandler());
    adult_ = model_.AddPlayer({.nombre = "Ana", .email = "ana@kemu.test", .password = kAdultPassword});
    minor_ = model_.AddPlayer({.nombre = "Leo",
                               .email = "leo@kemu.test",
                               .password = kMinorPassword,
                               .tutor = BackendGuardian{"Marta", "marta@familia.test", kPin}});
  }

  BackendAnswer Send(std::string method, const std::string& path, std::string body = "",
                     const std::string& token = "") {
    return SendToBackend(client_, std::move(method), path, std::move(body), token);
  }
  BackendAnswer Login(const std::string& email, const std::string& password) {
    return Send("POST", "/auth/login", nlohmann::json{{"email", email}, {"password", password}}.dump());
  }
  void Advance(std::int64_t seconds) { clock_ += seconds; }

  // Atomic because requests are handled off the test's thread, which changes the value in Advance.
  // Declared before model_, whose clock callback reads it, so it outlives the model.
  std::atomic<std::int64_t> clock_{kStart};
  KemuBackendModel model_;
  LoopbackServer server_;
  // Must stay below server_, whose origin is read while the members are being initialised.
  httplib::Client client_{server_.origin()};
  int adult_ = 0;
  int minor_ = 0;

 private:
  KemuBackendOptions WithClock(KemuBackendOptions options) {
    options.now = [this] { return clock_.load(); };
    return options;
  }
};

}  // namespace kemu::loopback
