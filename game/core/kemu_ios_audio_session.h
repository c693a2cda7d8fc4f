#pragma once
// The hook through which voice playback asks the platform's audio session to
// be re-asserted. Desktop and Android have no such session: it does nothing.

#include <string_view>

namespace kemu {

class KemuIosAudioSession {
 public:
  static constexpr bool IgnorarInterruptorDeSilencio = true;
  static constexpr bool MezclarConOtrasApps = true;
  static void Reafirmar(std::string_view motivo);
};

}  // namespace kemu
