// The reset step of game tests: the game's first start-hook wave, the one a
// real start runs before anything else.

#include "game/kemu_start_hooks.h"
#include "tests/support/test_world.h"

namespace kemu::test {

void RunResetStep() { ResetProcessState(); }

}  // namespace kemu::test
