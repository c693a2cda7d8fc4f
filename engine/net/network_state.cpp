/*
 * Keeps one process-wide flag, true at the start and after each reset.
 */
#include "engine/net/network_state.h"

#include <atomic>

#include "engine/base/process_resets.h"

namespace engine {
namespace {

std::atomic<bool> g_internetReachable{true};
[[maybe_unused]] const bool kReset = ProcessResets::Add("NetworkState", &NetworkState::Reset);

}  // namespace

// Relaxed order suffices for a lone flag; it promises nothing about other data.
bool NetworkState::internetReachable() { return g_internetReachable.load(std::memory_order_relaxed); }

void NetworkState::SetInternetReachable(bool reachable) {
  g_internetReachable.store(reachable, std::memory_order_relaxed);
}

}  // namespace engine
