#pragma once
// Fixtures kept in the repository under tests/data (OpenStreetMap extracts,
// recorded queries, inputs that once broke a parser; see tests/data/README.md).

#include <string>
#include <string_view>

namespace kemu::test {

std::string TestDataPath(std::string_view name);
// The fixture's bytes. A missing or unreadable fixture fails the running test
// with the file named, and reads as "".
std::string ReadTestData(std::string_view name);

}  // namespace kemu::test
