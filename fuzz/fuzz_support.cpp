#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"

namespace fuzzing {

void Require(bool kept, const char* promise) {
  if (kept) return;
  std::fprintf(stderr, "[Fuzz] broken promise: %s\n", promise);
  std::abort();
}

engine::ResourceFolder& ShippedResources() {
  static engine::ResourceFolder folder(KEMU_RESOURCES_DIR);
  return folder;
}

}  // namespace fuzzing

// Log lines are written for people; millions of them per run would only bury
// the report of the one input that matters.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink({});
  return 0;
}
