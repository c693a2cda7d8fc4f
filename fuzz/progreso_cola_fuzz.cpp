// The queue of scores waiting for upload lives in the preference file, where it
// outlives app versions and can be damaged: any stored text reads as a queue
// (empty when it is none, with the reason), every entry read can be uploaded,
// and what is written back reads the same.

#include "fuzz/fuzz_support.h"
#include "game/accounts/kemu_progreso_cola.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kemu::ColaLeida read = kemu::KemuProgresoCola::Parse(fuzzing::AsText(data, size));
  fuzzing::Require(read.error.empty() || read.cola.items.empty(), "an unreadable queue is empty");
  for (const kemu::Pendiente& p : read.cola.items) fuzzing::Require(p.idEdificio > 0, "every entry names a building");
  const kemu::ColaLeida again = kemu::KemuProgresoCola::Parse(kemu::KemuProgresoCola::ToJson(read.cola));
  fuzzing::Require(again.error.empty() && again.sinEdificio == 0, "a queue written back reads without loss");
  fuzzing::Require(again.cola.items.size() == read.cola.items.size(), "a queue written back keeps its entries");
  for (std::size_t i = 0; i < read.cola.items.size(); ++i) {
    const kemu::Pendiente& a = read.cola.items[i];
    const kemu::Pendiente& b = again.cola.items[i];
    fuzzing::Require(a.idEdificio == b.idEdificio && a.puntaje == b.puntaje && a.tiempoEmpleado == b.tiempoEmpleado &&
                         a.intentos == b.intentos,
                     "each entry written back reads the same");
  }
  return 0;
}
