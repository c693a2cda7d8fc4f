#pragma once
// Interface texts by key in the current language. Spanish is the fallback; a
// key with no text shows as "[key]" so a missing translation is visible but
// never blank. The table is built once from every string table under
// "KeMuLocalization/UI", in asset-name order; on a repeated key the first wins.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/dialogue_language.h"

namespace kemu {

class UIStrings {
 public:
  static constexpr const char* ResourcesPath = "KeMuLocalization/UI";

  static std::string Get(std::string_view key);
  static std::string Get(std::string_view key, DialogueLanguage language);
  static bool HasKey(std::string_view key);
  // The text with "{0}", "{1,-5}"... replaced by `args`; the unformatted text
  // when it is not a valid format.
  static std::string Format(std::string_view key, const std::vector<std::string>& args);
  // One decimal, rounded half away from zero; a comma in German.
  static std::string UnDecimal(float valor);

  // Widest alignment a placeholder gets ("{0,2000000000}" pads to this): the
  // texts are authored data, and no label needs more, while an unchecked width
  // would ask for gigabytes.
  static constexpr std::size_t MaxAlignmentWidth = 1000;

  // Composite formatting of `text` with string arguments; false on a bad format.
  static bool TryFormat(std::string_view text, const std::vector<std::string>& args, std::string& out);

  static void ResetStatics();
};

}  // namespace kemu
