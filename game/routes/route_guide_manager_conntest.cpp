// The guide's routing connectivity test: the probes of the tile provider the
// map draws from and the routing service's public host.

#include "engine/mapview/map_view.h"
#include "game/routes/ors_connectivity_test.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

// "https://host:port/path/{z}..." -> "https://host:port".
std::string OriginOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto path = url.find('/', scheme + 3);
  return path == std::string::npos ? url : url.substr(0, path);
}

}  // namespace

void RouteGuideManager::RunConnectivityTest() {
  OrsConnectivityTestSettings settings;
  if (const engine::MapView* view = mapRef_.get()) settings.tileProviderHost = OriginOf(view->providerUrl);
  StartRoutine(RunOrsConnectivityTest(
      std::move(settings), [ref = engine::Ref<RouteGuideManager>(this)](const std::string& report) {
        if (RouteGuideManager* guide = ref.get())
          guide->OnConnectivityTestResult.InvokeIsolated("[RouteGuideManager] OnConnectivityTestResult", report);
      }));
}

}  // namespace kemu
