/*
 * Resolves fixture names against the folder in KEMU_TEST_DATA_DIR and reads whole files.
 */
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include "engine/store/regular_file.h"

namespace kemu::test {

std::string TestDataPath(std::string_view name) { return std::string(KEMU_TEST_DATA_DIR) + "/" + std::string(name); }

std::string ReadTestData(std::string_view name) {
  // 64 MiB, 67,108,864 bytes, is the size limit passed to the reader.
  constexpr std::uint64_t kMaxFixtureBytes = 64u << 20;
  engine::RegularFileRead file = engine::ReadRegularFile(TestDataPath(name), kMaxFixtureBytes);
  if (!file.ok()) {
    ADD_FAILURE() << "test fixture missing or unreadable: " << file.message;
    return {};
  }
  return std::move(*file.text);
}

}  // namespace kemu::test
