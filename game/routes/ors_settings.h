#pragma once
// Settings of the routing-service (OpenRouteService) client. The key is never
// part of the code or the repository: it comes from the environment or from a
// file in the data folder, and while it is missing nothing is sent.

#include <string>

namespace kemu {

// The value that stands for "no key configured".
inline constexpr const char* OrsApiKeyPlaceholder = "PON_AQUI_TU_API_KEY_DE_OPENROUTESERVICE";
// Environment variable and data-folder file the key is read from, in that order.
inline constexpr const char* OrsApiKeyEnvVar = "KEMU_ORS_API_KEY";
inline constexpr const char* OrsApiKeyFileName = "ors_api_key.txt";

struct OrsSettings {
  std::string orsApiKey = OrsApiKeyPlaceholder;                 // sent as "Authorization"; default the placeholder
  std::string orsBaseUrl = "https://api.openrouteservice.org";  // replaces the default host; default the public host
  std::string orsDefaultHost = "https://api.openrouteservice.org";  // the service's public host; default as shown
  float requestTimeoutSeconds = 8;                                  // exchange limit is max(this, 5), s; default 8
  int maxOrsRequestsPerDevicePerDay = 150;  // answered requests per UTC day; <= 0 means no cap; default 150
};

// False for an empty (or blank) key and for the placeholder.
bool TieneOrsApiKey(const OrsSettings& settings);
// The exchange's time limit: max(requestTimeoutSeconds, 5) seconds.
double OrsTimeLimitSeconds(const OrsSettings& settings);

// The configured key: $KEMU_ORS_API_KEY when set and not blank, else the first
// line of "ors_api_key.txt" in the data folder, else the placeholder. Leading
// and trailing blanks are dropped. The key itself is never logged.
std::string CargarOrsApiKey();

}  // namespace kemu
