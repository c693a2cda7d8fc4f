// kemu-backend as its user runs it: started with a password in the
// environment, it prints where it listens, answers a login over https to a
// client that trusts the certificate it names, logs the request without
// secrets, and stops cleanly on SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/loopback/backend_exchange.h"

extern char** environ;

namespace kemu::loopback {
namespace {

constexpr auto kCap = std::chrono::seconds(20);
constexpr const char* kPassword = "Muestra#2024";

// The program on pipes, killed when the test ends early.
class BackendProcess {
 public:
  BackendProcess(const std::vector<std::string>& args, const std::optional<std::string>& password) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
      if (std::strncmp(*entry, "KEMU_PASSWORD=", 14) != 0) environment.emplace_back(*entry);
    if (password) environment.push_back("KEMU_PASSWORD=" + *password);
    std::vector<std::string> argv{KEMU_BACKEND_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());

    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const std::vector<char*> rawArgv = Raw(argv);
    const std::vector<char*> rawEnvironment = Raw(environment);
    if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, rawArgv.data(), rawEnvironment.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }

  ~BackendProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // The next line of standard output; none at its end or after the cap.
  std::optional<std::string> ReadLine() {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      if (ReadSome(out_, pending_) != Read::Some) return std::nullopt;
    }
  }

  // Sends `signal` (none: waits for the program to end by itself) and
  // answers its exit status, or -1 when it did not exit normally in time.
  int Finish(std::optional<int> signal = std::nullopt) {
    if (signal) kill(pid_, *signal);
    std::string rest;
    Read read = Read::Some;
    while (read == Read::Some) read = ReadSome(out_, rest);
    if (read == Read::TimedOut) return -1;  // still running: the destructor kills it
    int status = 0;
    waitpid(pid_, &status, 0);  // its output closes as it exits
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Everything it wrote on standard error (once it has ended).
  std::string Errors() {
    std::string text;
    while (ReadSome(err_, text) == Read::Some) {
    }
    return text;
  }

 private:
  static std::vector<char*> Raw(const std::vector<std::string>& texts) {
    std::vector<char*> raw;
    raw.reserve(texts.size() + 1);
    for (const std::string& text : texts) raw.push_back(const_cast<char*>(text.c_str()));
    raw.push_back(nullptr);
    return raw;
  }

  enum class Read { Some, End, TimedOut };

  // Appends what `fd` has, waiting at most the cap.
  static Read ReadSome(int fd, std::string& into) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(kCap).count())) <= 0) return Read::TimedOut;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got <= 0) return Read::End;
    into.append(buffer, static_cast<std::size_t>(got));
    return Read::Some;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string pending_;
};

// The value of "name=value", or none for another line.
std::optional<std::string> Fact(const std::optional<std::string>& line, const std::string& name) {
  if (!line || !line->starts_with(name + "=")) return std::nullopt;
  return line->substr(name.size() + 1);
}

TEST(KemuBackendCliTest, ServesALoginOverHttpsToAClientTrustingItsCertificate) {
  BackendProcess backend({"--port", "0"}, kPassword);
  ASSERT_TRUE(backend.started());
  const std::optional<std::string> url = Fact(backend.ReadLine(), "url");
  const std::optional<std::string> email = Fact(backend.ReadLine(), "email");
  const std::optional<std::string> caFile = Fact(backend.ReadLine(), "ca-file");
  ASSERT_TRUE(url && email && caFile) << backend.Errors();
  EXPECT_TRUE(url->starts_with("https://127.0.0.1:")) << *url;
  EXPECT_EQ(*email, "muestra@kemu.test");

  const std::string login = nlohmann::json{{"email", *email}, {"password", kPassword}}.dump();
  httplib::Client untrusting(*url);
  EXPECT_EQ(SendToBackend(untrusting, "POST", "/auth/login", login).error, httplib::Error::SSLServerVerification);
  httplib::Client client(*url);
  client.set_ca_cert_path(caFile->c_str());
  client.enable_server_certificate_verification(true);
  const BackendAnswer answer = SendToBackend(client, "POST", "/auth/login", login);
  ASSERT_EQ(answer.status, 200) << httplib::to_string(answer.error);
  const std::string token = answer.json().value("token", "");
  EXPECT_FALSE(token.empty());

  EXPECT_EQ(backend.Finish(SIGTERM), 0);
  const std::string log = backend.Errors();
  EXPECT_NE(log.find("[Backend] POST /api/auth/login 200\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos) << log;
}

TEST(KemuBackendCliTest, StopsByItselfAfterServeSeconds) {
  BackendProcess backend({"--serve-seconds", "1", "--password", kPassword}, std::nullopt);
  ASSERT_TRUE(backend.started());
  EXPECT_TRUE(Fact(backend.ReadLine(), "url"));
  EXPECT_EQ(backend.Finish(), 0);
}

TEST(KemuBackendCliTest, RefusesToStartWithoutAPasswordOrWithABadOption) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> password;
    const char* named;
  };
  const Case cases[] = {
      {{}, std::nullopt, "KEMU_PASSWORD"},
      {{}, "", "KEMU_PASSWORD"},
      {{"--port", "70000"}, kPassword, "--port"},
      {{"--serve-seconds", "0"}, kPassword, "--serve-seconds"},
      {{"--verbose", "yes"}, kPassword, "--verbose"},
      {{"--password"}, std::nullopt, "--password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    BackendProcess backend(c.args, c.password);
    ASSERT_TRUE(backend.started());
    EXPECT_FALSE(backend.ReadLine());
    EXPECT_EQ(backend.Finish(), 2);
    EXPECT_NE(backend.Errors().find(c.named), std::string::npos);
  }
}

}  // namespace
}  // namespace kemu::loopback
