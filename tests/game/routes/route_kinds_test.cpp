// The texts the route's source and the routing service's failure kind are
// logged, shown and stored under: each kind has exactly its own.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "game/routes/route_failure_kind.h"
#include "game/routes/route_source.h"

namespace kemu {
namespace {

// Each test walks a hand-written table of enum values and compares what the conversion function
// returns with a literal, so changing a text fails on its row. The source table also feeds checks
// that the texts differ, that the fallback predicate agrees, and that streaming works. A new
// enumerator is tested only once it is given a row.
TEST(RouteKindsTest, EverySourceHasItsText) {
  const struct {
    RouteSource source;
    const char* text;
  } cases[] = {
      {RouteSource::Ninguna, ""},    {RouteSource::Network, "network"},   {RouteSource::Rejoin, "rejoin"},
      {RouteSource::Baked, "baked"}, {RouteSource::Local, "local"},       {RouteSource::Cache, "cache"},
      {RouteSource::Ors, "ors"},     {RouteSource::Fallback, "fallback"}, {RouteSource::Esperando, "esperando"},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RouteSourceText(c.source), c.text);
    // insert reports false when the text is already in the set, so two sources sharing a text fail
    // at the second.
    EXPECT_TRUE(seen.insert(c.text).second);
    EXPECT_EQ(EsRespaldo(c.source), c.source == RouteSource::Fallback || c.source == RouteSource::Esperando);
  }
  // Streaming differs from the text for Ninguna alone here: its text is empty, yet it prints as
  // "(ninguna)".
  std::ostringstream out;
  out << RouteSource::Ninguna << "|" << RouteSource::Rejoin;
  EXPECT_EQ(out.str(), "(ninguna)|rejoin");
}

TEST(RouteKindsTest, EveryFailureKindHasItsText) {
  const struct {
    RouteFailureKind kind;
    const char* text;
  } cases[] = {
      {RouteFailureKind::Ninguno, ""},          {RouteFailureKind::Presupuesto, "presupuesto"},
      {RouteFailureKind::Timeout, "timeout"},   {RouteFailureKind::Cuota, "cuota"},
      {RouteFailureKind::Servidor, "servidor"}, {RouteFailureKind::Red, "red"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RouteFailureKindText(c.kind), c.text);
  }
}

}  // namespace
}  // namespace kemu
