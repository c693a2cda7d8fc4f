/*
 * Keeps one static progress record, created on first use. Set and Clear write the fields first and
 * invoke the event last, so listeners can read the new values through the getters.
 */
#include "game/minigames/minigame_progress.h"

#include <algorithm>

namespace kemu {
namespace {

struct Estado {
  int current = 0;
  int total = 0;
  std::string labelKey = MinigameProgress::LabelKeyPorDefecto;
  engine::Event<> onChanged;
};

Estado& S() {
  static Estado estado;
  return estado;
}

}  // namespace

int MinigameProgress::Current() { return S().current; }
int MinigameProgress::Total() { return S().total; }
const std::string& MinigameProgress::LabelKey() { return S().labelKey; }
engine::Event<>& MinigameProgress::OnChanged() { return S().onChanged; }

void MinigameProgress::Set(int current, int total, std::string_view labelKey) {
  Estado& s = S();
  // Not limited to the total here; the chrome clamps it when showing.
  s.current = std::max(current, 0);
  s.total = std::max(total, 0);
  s.labelKey = labelKey.empty() ? std::string(LabelKeyPorDefecto) : std::string(labelKey);
  s.onChanged.Invoke();
}

void MinigameProgress::Clear() {
  Estado& s = S();
  s.current = 0;
  s.total = 0;
  s.onChanged.Invoke();
}

void MinigameProgress::Reiniciar() {
  Estado& s = S();
  s.current = 0;
  s.total = 0;
  // Listeners are dropped without a last call about the zeroed counts.
  s.onChanged.Clear();
}

}  // namespace kemu
