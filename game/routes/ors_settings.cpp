/*
 * Decides where the routing key comes from and whether it counts as configured. CargarOrsApiKey
 * falls back to the same placeholder that TieneOrsApiKey rejects, so a missing key travels as an
 * ordinary string until that check.
 */
#include "game/routes/ors_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/store/data_folder.h"

namespace kemu {
namespace {

std::string Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

bool TieneOrsApiKey(const OrsSettings& s) {
  const std::string key = Trim(s.orsApiKey);
  return !key.empty() && key != OrsApiKeyPlaceholder;
}

double OrsTimeLimitSeconds(const OrsSettings& s) { return std::max(static_cast<double>(s.requestTimeoutSeconds), 5.0); }

std::string CargarOrsApiKey() {
  if (const char* env = std::getenv(OrsApiKeyEnvVar)) {
    if (std::string key = Trim(env); !key.empty()) return key;
  }
  if (engine::DataFiles::Current() != nullptr) {
    if (auto text = engine::DataFiles::ReadText(OrsApiKeyFileName)) {
      const std::string_view all = *text;
      // Without a line break, find returns npos and substr takes the whole text. A blank first
      // line yields the placeholder even if a key follows below it.
      if (std::string key = Trim(all.substr(0, all.find('\n'))); !key.empty()) return key;
    }
  }
  return OrsApiKeyPlaceholder;
}

}  // namespace kemu
