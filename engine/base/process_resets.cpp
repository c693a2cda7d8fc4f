#include "engine/base/process_resets.h"

#include <algorithm>

namespace engine {
namespace {

struct Entry {
  std::string name;
  ProcessResets::ResetFn reset;
};

// Built on first use: files register while the process starts, in an order
// nobody chooses.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

bool ProcessResets::Add(const char* name, ResetFn reset) {
  auto& entries = Entries();
  const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  if (!known && reset != nullptr) entries.push_back({name, reset});
  return true;
}

void ProcessResets::RunAll() {
  for (const Entry& e : Entries()) e.reset();
}

std::vector<std::string> ProcessResets::Names() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace engine
