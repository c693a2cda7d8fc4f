#include "game/core/kemu_gain_filter.h"

namespace kemu {

// Contract stub: passes the buffer unchanged.
void KemuGainFilter::Procesar(std::span<float>, float) {}
void KemuGainFilter::OnAudioFilterRead(std::span<float> data, int) { Procesar(data, Ganancia()); }

}  // namespace kemu
