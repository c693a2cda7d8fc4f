#pragma once
// The game's one way to vibrate the phone: seven named patterns, each a fixed
// waveform of steps (milliseconds) with an amplitude per step (0 is off). Every
// table starts with a 0 ms step at 0, so a pattern begins at once.
//
// Patterns obey the player's vibration switch (only the confirmation can pass
// it) and never come closer than 60 ms of real time to the one before: a
// request inside the gap is dropped, the earlier pattern is not cut. They play
// on the engine's vibrator with their amplitudes where it takes them, and as
// the same rhythm at one strength where it does not. When the vibrator is
// missing or fails, the important patterns fall back to the engine's default
// vibration and the tap stays silent. Nothing of the vibrator's failures
// reaches the caller.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kemu {

class KemuHaptics {
 public:
  static void Toque();
  static void Confirmacion(bool ignorarAjuste = false);
  static void PuedeInteractuar();
  static void Llegada();
  static void Exito();
  static void Celebracion();
  static void Error();

  // The common step of every pattern.
  static void Disparar(std::string_view nombre, std::span<const std::int64_t> tiempos,
                       std::span<const int> intensidades, bool importante, bool ignorarAjuste);
  // Plays a waveform on the vibrator (setting it up first); false when it did
  // not play. `nombre` labels what the vibrator records and logs.
  static bool AndroidPatron(std::span<const std::int64_t> tiempos, std::span<const int> intensidades,
                            std::string_view nombre = {});
  // Takes the engine's vibrator, once per run: a failed set-up is not tried again.
  static bool IniciarAndroid();

  // Diagnostics: the last pattern fired ("" before any) and how many fired since start.
  static const std::string& UltimoPatron();
  static int Conteo();

  // Start hook (subsystem registration): no pattern fired, no vibrator held, set-up not tried.
  static void ResetStatics();

  static constexpr double kSeparacionMinima = 0.06;  // seconds of real time between two patterns

  static constexpr std::array<std::int64_t, 2> TToque{0, 14};
  static constexpr std::array<int, 2> AToque{0, 70};
  static constexpr std::array<std::int64_t, 2> TConfirmacion{0, 30};
  static constexpr std::array<int, 2> AConfirmacion{0, 160};
  static constexpr std::array<std::int64_t, 4> TInteractuar{0, 28, 70, 28};
  static constexpr std::array<int, 4> AInteractuar{0, 150, 0, 150};
  static constexpr std::array<std::int64_t, 2> TLlegada{0, 70};
  static constexpr std::array<int, 2> ALlegada{0, 200};
  static constexpr std::array<std::int64_t, 6> TExito{0, 30, 60, 40, 60, 70};
  static constexpr std::array<int, 6> AExito{0, 120, 0, 180, 0, 255};
  static constexpr std::array<std::int64_t, 8> TCelebracion{0, 40, 60, 40, 60, 40, 60, 160};
  static constexpr std::array<int, 8> ACelebracion{0, 160, 0, 200, 0, 230, 0, 255};
  static constexpr std::array<std::int64_t, 6> TError{0, 55, 45, 55, 45, 55};
  static constexpr std::array<int, 6> AError{0, 255, 0, 255, 0, 255};
};

}  // namespace kemu
