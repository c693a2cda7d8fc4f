#pragma once
// The authored sound set: the clip and base loudness of each named effect
// (resources/KemuSfxSet.json; clips by resource path, volumes 0..1). An
// absent clip leaves its effect silent; an absent volume keeps the default.

#include "engine/audio/audio_clip.h"

namespace engine {
class AssetReader;
}

namespace kemu {

struct KemuSfxSet {
  engine::AudioClipPtr seleccion;
  engine::AudioClipPtr ganar;
  engine::AudioClipPtr perder;
  engine::AudioClipPtr insuficiente;
  engine::AudioClipPtr desbloqueado;
  engine::AudioClipPtr bloqueado;
  engine::AudioClipPtr piezaColocada;  // the confirmation clip until the puzzle has its own
  engine::AudioClipPtr botellaReventada;

  float volSeleccion = 0.8f;
  float volGanar = 1.0f;
  float volPerder = 1.0f;
  float volInsuficiente = 0.9f;
  float volDesbloqueado = 1.0f;
  float volBloqueado = 0.9f;
  float volPieza = 0.7f;
  float volBotella = 0.6f;
};

void ReadAsset(engine::AssetReader& reader, KemuSfxSet& set);

}  // namespace kemu
