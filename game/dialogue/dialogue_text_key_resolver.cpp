/*
 * Finds a line's source text: its literal text when it has no key, else the answer of a
 * replaceable function, with the UI string table as the default.
 */
#include "game/dialogue/dialogue_text_key_resolver.h"

#include <utility>

#include "game/core/ui_strings.h"
#include "game/dialogue/dialogue_line.h"

namespace kemu {
namespace {

DialogueTextKeyResolver::Fn& Current() {
  static DialogueTextKeyResolver::Fn fn;
  return fn;
}

}  // namespace

std::string DialogueTextKeyResolver::Resolve(const std::string& key, const std::vector<std::string>& args) {
  // An empty key gives empty text without reaching a replaced resolver.
  if (key.empty()) return {};
  if (auto& fn = Current()) return fn(key, args);
  return UIStrings::Format(key, args);
}

void DialogueTextKeyResolver::Set(Fn fn) { Current() = std::move(fn); }

std::string SourceText(const DialogueLine& line) {
  return line.textKey.empty() ? line.text : DialogueTextKeyResolver::Resolve(line.textKey, line.textArgs);
}

}  // namespace kemu
