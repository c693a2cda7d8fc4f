#pragma once
// What the engine knows of the internet beyond this machine: reachable until
// someone who judges it (the game's connectivity verdict) says otherwise.
// Process-wide, like the shared HTTP client; each new engine starts with it
// reachable. Requests are not refused because of it: it tells work that would
// only fail (the map's tile downloads) to wait, and when to resume.

namespace engine {

class NetworkState {
 public:
  static bool internetReachable();
  static void SetInternetReachable(bool reachable);
  // Back to reachable.
  static void Reset() { SetInternetReachable(true); }
};

}  // namespace engine
