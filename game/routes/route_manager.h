#pragma once
// The route manager of the map scene. For now only its static side that the
// accounts need: the signed-in player's saved active guide, deleted at logout
// while the player id is still stored. The component itself (route progress,
// building visits and their gates, resuming the saved guide) comes with route
// progress.

#include <string>

namespace kemu {

class RouteManager {
 public:
  static constexpr const char* GuiaActivaPrefsPrefix = "RM_GuiaActiva_";

  // "RM_GuiaActiva_" + "u" + the signed-in player's id ("u0" when the id is 0
  // or less): the key of that player's saved active guide.
  static std::string ClaveGuiaActiva();
  // Deletes the signed-in player's saved active guide and saves; a failure
  // is ignored (logout goes on).
  static void BorrarGuiaGuardada();
};

}  // namespace kemu
