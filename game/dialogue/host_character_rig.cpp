/*
 * Equips a host with its dialogue connector, blink and camera exclusion list, adding each
 * component only when it is absent. Each call overwrites the connector's animator and dialogue,
 * while a blink already present is left as it was. The closed-eyes texture is found through the
 * name of the open-eyes one.
 */
#include "game/dialogue/host_character_rig.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/render/image_asset.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/encuadre_dialogo.h"
#include "game/dialogue/parpadeo.h"

namespace kemu {
namespace {

constexpr std::string_view kOjosAbiertos = "_ojos_abiertos";
constexpr std::string_view kOjosCerrados = "_ojos_cerrados";
constexpr const char* kCarpetaPersonajes = "KeMuCharacters/";

std::shared_ptr<engine::Texture2D> OjosCerrados(const engine::Renderer& face) {
  const auto material = face.sharedMaterial();
  const auto open = material ? material->mainTexture() : nullptr;
  if (!open || !open->name().ends_with(kOjosAbiertos)) return nullptr;
  // "ana_ojos_abiertos" gives the stem "ana", so the asset loaded is
  // "KeMuCharacters/ana_ojos_cerrados".
  const std::string stem = open->name().substr(0, open->name().size() - kOjosAbiertos.size());
  const auto closed = engine::LoadAsset<engine::ImageAsset>(kCarpetaPersonajes + stem + std::string(kOjosCerrados));
  return closed.ok() ? closed.asset->texture : nullptr;
}

}  // namespace

void HostCharacterRig::Attach(engine::GameObject& host, CharacterDialogueRef ownDialogue) {
  engine::Animator* animator = host.GetComponentInChildren<engine::Animator>(true);
  auto* connector = host.GetComponent<CharacterAnimationDialogueConnector>();
  if (!connector) connector = host.AddComponent<CharacterAnimationDialogueConnector>();
  connector->characterAnimator = animator;
  connector->ownDialogue = std::move(ownDialogue);  // a shared host speaks for the building it stands at
  // Has to come before the early returns below, so that tagged pieces are listed even when the
  // host already blinks or has no face renderer.
  ListarPiezasSinMedir(host);
  if (host.GetComponent<Parpadeo>()) return;
  engine::Renderer* face = Parpadeo::FindFaceRenderer(host);
  if (!face) return;
  auto* blink = host.AddComponent<Parpadeo>();
  blink->faceRenderer = face;
  // Null when the face has no closed-eyes twin; the blink component is added all the same.
  blink->ojosCerrados = OjosCerrados(*face);
  blink->animator = animator;
}

// A shared host is attached again at each building it moves to: the list is
// kept, not grown.
void HostCharacterRig::ListarPiezasSinMedir(engine::GameObject& host) {
  std::vector<engine::Renderer*> piezas;
  for (engine::Renderer* r : host.GetComponentsInChildren<engine::Renderer>(true))
    if (r->gameObject().CompareTag(EtiquetaSinMedir)) piezas.push_back(r);
  // A host without tagged pieces gets no framing component.
  if (piezas.empty()) return;
  auto* encuadre = host.GetComponent<EncuadreDialogo>();
  if (!encuadre) encuadre = host.AddComponent<EncuadreDialogo>();
  for (engine::Renderer* r : piezas)
    if (!encuadre->Ignora(r)) encuadre->ignorarAlMedir.emplace_back(r);
}

}  // namespace kemu
