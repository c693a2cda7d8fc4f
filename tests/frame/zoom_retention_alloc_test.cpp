// The zoom-level tile retention's revisions allocate nothing once warm: one
// that finds nothing to change, one that only releases, and those of a view
// stepping a tile to and fro (pins and releases both).

#include <gtest/gtest.h>

#include "game/map/kemu_retencion_niveles_zoom.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/tile_server_map.h"

namespace kemu::test {
namespace {

TEST(ZoomRetentionAllocTest, RevisionsAllocateNothingOnceWarm) {
  TileServer server;
  server.SetDefaultRule({.stall = true});
  // 17 x 17 tiles at level 20 and their parents, wider than the radius.
  MapFixture map(server.urlTemplate(), {}, 4096, 2);
  map.view->SetZoom(20);
  map.CentreOnTile(20, 1000, 2000);
  auto* retencion = map.obj->AddComponent<kemu::KemuRetencionNivelesZoom>();
  map.world.Step();
  const int pinned = retencion->Retenidos();
  ASSERT_GT(pinned, 12 * 12);
  const auto revisarContando = [&](const char* what) {
    AllocationCount count;
    retencion->Revisar();
    count.Stop();
    EXPECT_EQ(count.allocations(), 0u) << what << "\n" << count.Where();
  };
  // Warming: a narrower radius releases many tiles at once (the release list
  // grows) and the wider one pins them again; a step east and back.
  retencion->radioDeRetencion = 3;
  retencion->Revisar();
  retencion->radioDeRetencion = 6;
  retencion->Revisar();
  ASSERT_EQ(retencion->Retenidos(), pinned);
  for (int x : {1001, 1000}) {
    map.CentreOnTile(20, x, 2000);
    retencion->Revisar();
  }

  revisarContando("steady");
  revisarContando("steady again");
  for (int x : {1001, 1000}) {
    map.CentreOnTile(20, x, 2000);
    revisarContando("a column pinned and one released");
  }
  ASSERT_EQ(retencion->Retenidos(), pinned);
  retencion->radioDeRetencion = 5;
  revisarContando("releases only");
  EXPECT_LT(retencion->Retenidos(), pinned);
}

}  // namespace
}  // namespace kemu::test
