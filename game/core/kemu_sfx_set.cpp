/*
 * Binds the field names of the authored sound set to the members of KemuSfxSet, clips as
 * references and loudness as numbers.
 */
#include "game/core/kemu_sfx_set.h"

#include "engine/store/asset_reader.h"

namespace kemu {

void ReadAsset(engine::AssetReader& reader, KemuSfxSet& set) {
  reader.Reference("seleccion", set.seleccion);
  reader.Reference("ganar", set.ganar);
  reader.Reference("perder", set.perder);
  reader.Reference("insuficiente", set.insuficiente);
  reader.Reference("desbloqueado", set.desbloqueado);
  reader.Reference("bloqueado", set.bloqueado);
  reader.Reference("piezaColocada", set.piezaColocada);
  reader.Reference("botellaReventada", set.botellaReventada);
  reader.Number("volSeleccion", set.volSeleccion);
  reader.Number("volGanar", set.volGanar);
  reader.Number("volPerder", set.volPerder);
  reader.Number("volInsuficiente", set.volInsuficiente);
  reader.Number("volDesbloqueado", set.volDesbloqueado);
  reader.Number("volBloqueado", set.volBloqueado);
  // The last two volume keys are shorter than their clip keys (piezaColocada, botellaReventada),
  // so a volume key cannot be derived from the clip's name.
  reader.Number("volPieza", set.volPieza);
  reader.Number("volBotella", set.volBotella);
}

}  // namespace kemu
