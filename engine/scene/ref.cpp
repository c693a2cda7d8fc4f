#include "engine/scene/ref.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace engine {

void AbortOnEmptyRef(const std::type_info& type) {
  const std::string message =
      "[Ref] An empty Ref<" + TypeName(type) + "> was dereferenced: its target was never set or has been destroyed.";
  Log::Error(message);
  // The process ends here: whatever sink is installed may never show the line.
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
