/*
 * Checks stores for secrets behind one interface whose calls report ok or an error text. The
 * memory store keeps entries by key and can be told to fail, the static Secrets calls go to the
 * store of the running engine, and the desktop store is tried with no session bus to talk to. A
 * load that finds nothing succeeds with an empty value. A load that fails also empties the
 * caller's string, so no stale value is mistaken for a secret.
 */
#include "engine/store/secure_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TempFolder;

TEST(MemorySecureStoreTest, KeepsRemovesAndForgetsByKey) {
  MemorySecureStore store;
  std::string value = "stale";
  EXPECT_TRUE(store.Load("absent", value).ok);
  EXPECT_EQ(value, "");
  EXPECT_TRUE(store.Remove("absent").ok);

  ASSERT_TRUE(store.Save("kemu_cred_email", "ana@example.org").ok);
  ASSERT_TRUE(store.Save("kemu_cred_email", "eva@example.org").ok);  // replaces
  // The explicit length 3 keeps the zero byte, which must survive the store.
  ASSERT_TRUE(store.Save("kemu_cred_password", std::string("p\0w", 3)).ok);
  EXPECT_TRUE(store.Load("kemu_cred_email", value).ok);
  EXPECT_EQ(value, "eva@example.org");
  EXPECT_TRUE(store.Load("kemu_cred_password", value).ok);
  EXPECT_EQ(value, std::string("p\0w", 3));

  EXPECT_TRUE(store.Remove("kemu_cred_email").ok);
  EXPECT_TRUE(store.Load("kemu_cred_email", value).ok);
  EXPECT_EQ(value, "");
  EXPECT_EQ(store.entries().size(), 1u);
}

// A failure set for one kind of call touches only that kind, leaves what is
// kept as it was, and an empty error clears it.
TEST(MemorySecureStoreTest, FailuresAreInjectedPerOperation) {
  for (SecureStoreOp failing : {SecureStoreOp::Save, SecureStoreOp::Load, SecureStoreOp::Remove}) {
    SCOPED_TRACE(static_cast<int>(failing));
    MemorySecureStore store;
    ASSERT_TRUE(store.Save("k", "kept").ok);
    store.SetFailure(failing, "keyring locked");
    std::string value = "stale";
    // The initializers run left to right: save, load, remove. Their index must match the numeric
    // value of SecureStoreOp, because the loop below compares `op` with `failing`; reordering
    // either one breaks the test.
    const SecureStoreStatus results[] = {store.Save("k", "new"), store.Load("k", value), store.Remove("k")};
    for (int op = 0; op < 3; ++op) {
      const bool fails = op == static_cast<int>(failing);
      EXPECT_EQ(results[op].ok, !fails) << op;
      EXPECT_EQ(results[op].error, fails ? "keyring locked" : "") << op;
    }
    switch (failing) {
      case SecureStoreOp::Save:
        EXPECT_EQ(value, "kept");  // the failed save changed nothing
        break;
      case SecureStoreOp::Load:
        EXPECT_EQ(value, "") << "a failed load leaves no stale value";
        break;
      case SecureStoreOp::Remove:
        // The save before the failing remove succeeded, so the entry holds "new" and is still
        // there.
        EXPECT_EQ(store.entries().at("k"), "new");
        break;
    }

    store.SetFailure(failing, "");
    EXPECT_TRUE(store.Save("k", "again").ok);
    EXPECT_TRUE(store.Load("k", value).ok);
    EXPECT_EQ(value, "again");
  }
}

TEST(MemorySecureStoreTest, UnavailableStoreFailsEveryCall) {
  MemorySecureStore store;
  ASSERT_TRUE(store.Save("k", "kept").ok);
  store.SetAvailable(false);
  EXPECT_FALSE(store.available());
  std::string value = "stale";
  for (const SecureStoreStatus& status : {store.Save("k", "new"), store.Load("k", value), store.Remove("k")}) {
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.empty());
  }
  EXPECT_EQ(value, "");
  EXPECT_EQ(store.entries().at("k"), "kept");
}

TEST(SecretsTest, WithNothingInstalledEveryCallFailsAndOneErrorIsLogged) {
  // Precondition for the rest: an earlier test that left a store installed would be caught here.
  ASSERT_EQ(Secrets::Current(), nullptr);
  LogCapture log;
  std::string value = "stale";
  EXPECT_FALSE(Secrets::available());
  EXPECT_FALSE(Secrets::Save("k", "v").ok);
  EXPECT_FALSE(Secrets::Load("k", value).ok);
  EXPECT_EQ(value, "");
  const SecureStoreStatus removed = Secrets::Remove("k");
  EXPECT_FALSE(removed.ok);
  EXPECT_NE(removed.error.find("no secure store"), std::string::npos) << removed.error;
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SecretsTest, ReachesTheStoreOfTheRunningEngine) {
  kemu::test::TestWorld world;
  // The cast is unchecked and relies on TestWorld giving its engine a memory store.
  auto& store = static_cast<MemorySecureStore&>(world.engine().secureStore());
  EXPECT_TRUE(Secrets::available());
  ASSERT_TRUE(Secrets::Save("token", "t-1").ok);
  EXPECT_EQ(store.entries().at("token"), "t-1");
  // The failure is set on the engine's store and read through Secrets, which must pass the error
  // text on unchanged.
  store.SetFailure(SecureStoreOp::Load, "locked");
  std::string value;
  EXPECT_EQ(Secrets::Load("token", value).error, "locked");
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  // A copy would restore the same variables a second time, so copying is forbidden.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    // Restores in reverse, so a name set twice ends at its first value: with X=a, setting b and
    // then c saves a and b, and undoing writes b, then a.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  // nullopt unsets it.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    // The old value is copied into a string before the variable changes, since the pointer from
    // getenv may not stay valid after setenv.
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  // Name and former value in the order of the Set calls; nullopt means the variable was not set.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Searches the content of regular files at any depth. A folder that cannot be opened counts as
// empty, so the result is then false.
bool AnyFileHolds(const std::string& folder, const std::string& text) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file() && kemu::test::ReadFile(entry.path().string()).find(text) != std::string::npos)
      return true;
  return false;
}

// As on a build machine: no session bus at all (none named, none at the
// usual socket, no X display to start one for). The desktop store must then
// refuse every call with a reason, and keep the secret nowhere instead.
TEST(SecretServiceStoreTest, WithoutASessionBusEveryCallFailsAndNothingIsWritten) {
  // Declared before `environment`, so the variables are restored before the folders they point to
  // are deleted.
  TempFolder home, dataFolder;
  ScopedEnvironment environment;
  environment.Set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  environment.Set("DISPLAY", std::nullopt);
  environment.Set("XDG_RUNTIME_DIR", home.path());
  environment.Set("HOME", home.path());
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    environment.Set(name, std::nullopt);
  const std::string secret = "correct-horse-battery";
  {
    ManualClock clock;
    EngineOptions options;
    options.clock = &clock;
    options.dataPath = dataFolder.path();
    options.resourcesRoot = std::string(KEMU_SOURCE_DIR) + "/resources";
    options.urlOpener.mode = UrlOpenMode::Record;
    options.offline = true;
    Engine engine(options);  // the desktop's store, the default
    // Starts after the engine is built, so the single line expected below comes from the calls to
    // Secrets, not from start-up.
    LogCapture log;

    EXPECT_FALSE(Secrets::available());
    std::string value = "stale";
    const std::vector<SecureStoreStatus> answers = {Secrets::Save("kemu_cred_password", secret),
                                                    Secrets::Load("kemu_cred_password", value),
                                                    Secrets::Remove("kemu_cred_password")};
    EXPECT_EQ(value, "");
    for (const SecureStoreStatus& answer : answers) {
      EXPECT_FALSE(answer.ok);
      // rfind with position 0 matches only at the start, so this is a prefix test.
      EXPECT_EQ(answer.error.rfind("no secret service: ", 0), 0u) << answer.error;
      EXPECT_GT(answer.error.size(), std::string("no secret service: ").size()) << "says why";
      EXPECT_EQ(answer.error.find(secret), std::string::npos);
    }
    EXPECT_EQ(log.lines().size(), 1u) << "the absence is told once";
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(secret), std::string::npos);
  }
  // Checked after the block has destroyed the engine, so anything written at shutdown would be
  // found too.
  EXPECT_TRUE(kemu::test::EntriesOf(home.path()).empty());
  EXPECT_FALSE(AnyFileHolds(dataFolder.path(), secret));
}

}  // namespace
}  // namespace engine
