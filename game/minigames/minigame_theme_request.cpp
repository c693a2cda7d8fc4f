/*
 * Keeps one optional theme id for the whole process: Set replaces it, Pending lends it by
 * reference without using it up, and Clear or Reiniciar empties it.
 */
#include "game/minigames/minigame_theme_request.h"

namespace kemu {
namespace {

std::optional<std::string>& Pendiente() {
  static std::optional<std::string> pendiente;
  return pendiente;
}

}  // namespace

const std::optional<std::string>& MinigameThemeRequest::Pending() { return Pendiente(); }

void MinigameThemeRequest::Set(std::string_view id) {
  Pendiente() = id.empty() ? std::nullopt : std::optional<std::string>(id);
}

void MinigameThemeRequest::Clear() { Pendiente().reset(); }
void MinigameThemeRequest::Reiniciar() { Clear(); }

}  // namespace kemu
