// The sample walk's buildings: each spawned from its model template under the
// buildings' root, named after its id, anchored at its real location, with
// its run-time component, its dialogue, and its host character beside the
// door, as the route manager's spawn places them in the anchored placement.

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/render/image_asset.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "engine/templates/template_instantiator.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/interactive_dialogue.h"
#include "game/dialogue/parpadeo.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/building_body_box.h"
#include "game/routes/route_host_character.h"
#include "game/scenes/kemu_paseo_de_muestra.h"

namespace kemu {
namespace {

// Read by ConfigurarAnfitrion for the host's scale, manual position and fixed scale, so those
// three follow the same placement mode.
constexpr bool kAnclado = true;  // the sample walk uses the anchored placement
// Both suffixes carry their leading underscore, so cutting one off a texture name leaves the bare
// stem.
constexpr std::string_view kOjosAbiertos = "_ojos_abiertos";
constexpr std::string_view kOjosCerrados = "_ojos_cerrados";
// The trailing slash is needed, as the asset path is made by plain concatenation.
constexpr const char* kCarpetaPersonajes = "KeMuCharacters/";

// The offsets, height and scale are copied for every building. Only one with a real location also
// gets the fixed coordinates, facing and measured size; without one, ConfigurarUbicacionFija is
// not called. The height offset goes in both ways, as a field and as an argument, so a change to
// how it is derived must reach both.
void Anclar(GeoAnchoredBuilding& anchor, const BuildingDefinition& d) {
  anchor.offsetMetersNorth = d.offsetMetersNorth;
  anchor.offsetMetersEast = d.offsetMetersEast;
  anchor.heightOffset = d.heightOffset;
  anchor.baseScaleMultiplier = d.modelScaleMultiplier;
  if (d.TieneUbicacionReal())
    anchor.ConfigurarUbicacionFija(d.latitudReal, d.longitudReal, d.rumboFachadaGrados, d.giroFachadaModeloGrados,
                                   d.anchoRealMetros, d.fondoRealMetros, d.ajusteEscalaReal, d.exageracionAltura,
                                   d.heightOffset, d.tamanoModeloLocalFijo);
}

// Fills the host's placement settings from the building's definition. The door is looked up in the
// building's own hierarchy, so the model must already be instantiated when this runs.
void ConfigurarAnfitrion(RouteHostCharacter& host, engine::GameObject& edificio, const BuildingDefinition& d) {
  host.building = &edificio;
  host.sidewaysOffsetLocal = d.hostOffsetLocal.x;
  host.hostScale = d.HostScaleFor(kAnclado);
  host.extraClearance = d.hostExtraClearance;
  engine::Transform* door = FindEntrada(edificio.transform());
  // Null when the model has no door that FindEntrada recognises.
  host.entrada = door ? &door->gameObject() : nullptr;
  host.usarPosicionManual = kAnclado && d.anfitrionPosicionManualAnclado;
  host.posicionManualLocal = d.anfitrionPosicionLocalAnclado;
  host.rotacionManualLocal = d.anfitrionRotacionLocalAnclado;
  // A scale counts only when it is above zero; otherwise -1 is stored to mean none is fixed. For
  // example 0.8 stays 0.8, while 0 becomes -1.
  host.escalaLocalFija = kAnclado && d.anfitrionEscalaLocalAnclado > 0 ? d.anfitrionEscalaLocalAnclado : -1;
}

// The characters' faces come in pairs: "<name>_ojos_abiertos" is the face the
// template shows, "<name>_ojos_cerrados" beside it the blink.
std::shared_ptr<engine::Texture2D> OjosCerrados(const engine::Renderer& face) {
  // Material and texture may each be missing; both cases end as a null texture and so give no
  // closed-eye image.
  const auto material = face.sharedMaterial();
  const auto open = material ? material->mainTexture() : nullptr;
  if (!open || !open->name().ends_with(kOjosAbiertos)) return nullptr;
  // The suffix is 14 characters long, so "ana_ojos_abiertos" (17) keeps its first 3, "ana", and
  // the image loaded next is "KeMuCharacters/ana_ojos_cerrados". The check above guarantees that
  // the subtraction cannot wrap around.
  const std::string stem = open->name().substr(0, open->name().size() - kOjosAbiertos.size());
  const auto closed = engine::LoadAsset<engine::ImageAsset>(kCarpetaPersonajes + stem + std::string(kOjosCerrados));
  // A failed load is not logged here; the caller just receives null.
  return closed.ok() ? closed.asset->texture : nullptr;
}

// Gives the host its dialogue animation and, where a face is found, its blink. One animator,
// looked up once, is shared by both components, and it is null when the character has none.
void AnimarAnfitrion(engine::GameObject& host, const BuildingDefinition& d) {
  engine::Animator* animator = host.GetComponentInChildren<engine::Animator>(true);
  auto* connector = host.AddComponent<CharacterAnimationDialogueConnector>();
  connector->characterAnimator = animator;
  connector->ownDialogue = d.dialogue;
  engine::Renderer* face = Parpadeo::FindFaceRenderer(host);
  // Without a face there is nothing to blink, but the dialogue connector added above stays.
  if (!face) return;
  auto* blink = host.AddComponent<Parpadeo>();
  blink->faceRenderer = face;
  // May be null, when the face does not follow the naming pair or its closed image does not load;
  // the blink component is added all the same.
  blink->ojosCerrados = OjosCerrados(*face);
  blink->animator = animator;
}

}  // namespace

// Builds one building in dependency order: object, anchor, dialogue, route instance, then host.
// The route instance is handed the anchor, so the anchor has to exist and be configured first. A
// definition without a model still yields an empty object with all the components, so the route
// keeps an entry for it.
engine::GameObject* KemuPaseoDeMuestra::CrearEdificio(engine::Engine& engine, engine::Transform& raiz,
                                                      const BuildingDefinitionRef& definicion,
                                                      engine::Component& dueno) {
  const BuildingDefinition& d = *definicion;
  engine::GameObject* edificio = d.modelPrefab ? engine::Instantiate(engine, *d.modelPrefab, &raiz)
                                               : engine.CreateObject(d.ResolvedId(), &raiz);
  // An instantiated template needs the id set as its name here; the empty object was already
  // created with it.
  edificio->SetName(d.ResolvedId());
  auto* anchor = edificio->AddComponent<GeoAnchoredBuilding>();
  Anclar(*anchor, d);
  auto* dialogue = edificio->AddComponent<InteractiveDialogue>();
  // The same dialogue is given to the host's animation connector in AnimarAnfitrion, which ties
  // the host's animation to this building's conversation.
  dialogue->dialogueData = d.dialogue;
  dialogue->autoStartOnTrigger = false;  // a visit starts it, not walking past
  edificio->AddComponent<RouteBuildingInstance>()->Init(definicion, &dueno, anchor);
  // The check is what allows CrearAnfitrion to dereference the template.
  if (d.hostCharacterPrefab) CrearAnfitrion(engine, *edificio, d);
  return edificio;
}

// Requires a host template in the definition. The host becomes a child of the building, so it
// moves with the building and is found by searches below it, such as the report's AnfitrionDe.
void KemuPaseoDeMuestra::CrearAnfitrion(engine::Engine& engine, engine::GameObject& edificio,
                                        const BuildingDefinition& d) {
  engine::GameObject* host = engine::Instantiate(engine, *d.hostCharacterPrefab, &edificio.transform());
  host->SetName(HostChildName);
  ConfigurarAnfitrion(*host->AddComponent<RouteHostCharacter>(), edificio, d);
  AnimarAnfitrion(*host, d);
}

// Builds a bare box of plain objects and labels whose texts InformarCuadro later reads back. The
// two labels and the continue indicator hang under the panel, while the panel itself is separate
// from the manager's object.
DialogueManager* KemuPaseoDeMuestra::CrearCuadroDeDialogo(engine::Engine& engine) {
  auto* manager = engine.CreateObject("DialogueManager")->AddComponent<DialogueManager>();
  engine::GameObject* panel = engine.CreateObject("DialoguePanel");
  manager->dialoguePanel = panel;
  manager->characterNameText = engine.CreateObject("Nombre", &panel->transform())->AddComponent<engine::RichTextLabel>();
  manager->dialogueText = engine.CreateObject("Texto", &panel->transform())->AddComponent<engine::RichTextLabel>();
  manager->continueIndicator = engine.CreateObject("Continuar", &panel->transform());
  return manager;
}

}  // namespace kemu
