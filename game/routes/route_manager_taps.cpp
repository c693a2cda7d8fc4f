// Taps on the route's buildings and the gates they pass.

#include "game/routes/route_manager.h"

namespace kemu {

// TODO(visits)
void RouteManager::Update() {}
void RouteManager::DetectTap() {}
void RouteManager::OnTapAt(engine::Vector2) {}
void RouteManager::NotifyBuildingTapped(RouteBuildingInstance*) {}
void RouteManager::HandleGatedTap(engine::GameObject*) {}
void RouteManager::SpeakGate(RouteBuildingInstance&, Gate, const std::vector<std::string>&) {}
void RouteManager::SubscribeDialogueEnded() {}
void RouteManager::UnsubscribeDialogueEnded() {}
void RouteManager::OnAnyDialogueEnded() {}

}  // namespace kemu
