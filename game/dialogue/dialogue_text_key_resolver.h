#pragma once
// Resolves a dialogue line's text key to its text. Runtime dialogues carry a
// key and arguments instead of a literal text; the UI string table answers.

#include <functional>
#include <string>
#include <vector>

namespace kemu {

class DialogueTextKeyResolver {
 public:
  using Fn = std::function<std::string(const std::string& key, const std::vector<std::string>& args)>;

  // The formatted UI string of `key` (UIStrings unless replaced); a key the
  // table lacks shows as "[key]", never as a bare key.
  static std::string Resolve(const std::string& key, const std::vector<std::string>& args);
  // Replaces the resolution (empty: back to the default).
  static void Set(Fn fn);
};

}  // namespace kemu
