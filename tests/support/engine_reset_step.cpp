// The reset step of engine tests: the engine puts back its own process-wide
// state whenever an engine is created or destroyed, so there is nothing more.

#include "tests/support/test_world.h"

namespace kemu::test {

void RunResetStep() {}

}  // namespace kemu::test
