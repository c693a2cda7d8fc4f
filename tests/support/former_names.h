#pragma once
// The namespaces the test support had before all of it moved into kemu::test,
// kept only for the route tests (tests/game/routes/*, route_guide_world.*)
// until they name kemu::test themselves. Nothing else uses them; once the
// route tests are moved, this header and its includes go.

namespace kemu::test {}

namespace tests = kemu::test;

namespace engine {
namespace testing = ::kemu::test;
}
