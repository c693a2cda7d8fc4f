#include "engine/net/network_state.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<bool> g_internetReachable{true};

}  // namespace

bool NetworkState::internetReachable() { return g_internetReachable.load(std::memory_order_relaxed); }

void NetworkState::SetInternetReachable(bool reachable) { g_internetReachable.store(reachable, std::memory_order_relaxed); }

}  // namespace engine
