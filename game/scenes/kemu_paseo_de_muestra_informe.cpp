// What the sample walk prints for the main job: the route's buildings as they
// stand on the map (id, name in the current language, anchor, host) and the
// lines the dialogue box shows, and the host's turn gate line at the start.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/host_speech.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_host_character.h"
#include "game/scenes/kemu_paseo_de_muestra.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[Paseo] ";
constexpr const char* kGateTurnoHablado = "ruta.gate_turno_hablado";
constexpr const char* kGateTurnoAviso = "ruta.gate_turno_modal";

std::string Punto(engine::Vector3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

std::string Ancla(const GeoAnchoredBuilding* anchor) {
  if (!anchor || !anchor->HasGeo()) return "sin ancla";
  char text[64];
  std::snprintf(text, sizeof text, "%.7f, %.7f", anchor->TargetLat(), anchor->TargetLon());
  return std::string("ancla ") + text + " -> " + Punto(anchor->transform().position());
}

// The first active host on the building or below it, as a building's gate
// messages are spoken by.
RouteHostCharacter* AnfitrionDe(const RouteBuildingInstance& b) {
  return b.gameObject().GetComponentInChildren<RouteHostCharacter>(false);
}

std::string Anfitrion(const RouteBuildingInstance& b) {
  const RouteHostCharacter* host = AnfitrionDe(b);
  if (!host) return "sin anfitrion";
  const CharacterDialogueRef dialogue = b.ResolveDialogue();
  const std::string name = HostSpeech::ResolveSpeakerName(&host->gameObject(), dialogue.get(), "Anfitrion");
  return "anfitrion " + name + " en " + Punto(host->transform().position());
}

}  // namespace

void KemuPaseoDeMuestra::InformarEdificios() const {
  engine::Log::Info(std::string(kTag) + "La ruta " + ruta_->LocalizedName() + " (" + ruta_->ResolvedId() + ") tiene " +
                    std::to_string(ruta_->BuildingCount()) + " edificios.");
  for (std::size_t i = 0; i < edificios_.size(); ++i) {
    const std::string n = std::to_string(i + 1) + "/" + std::to_string(edificios_.size());
    const RouteBuildingInstance* b = edificios_[i].get();
    if (!b) {
      engine::Log::Warning(std::string(kTag) + "Edificio " + n + ": entrada vacia en la ruta; se omite.");
      continue;
    }
    const BuildingDefinition& d = *b->Definition;
    engine::Log::Info(std::string(kTag) + "Edificio " + n + ": " + d.ResolvedId() + " \"" + d.LocalizedName() +
                      "\"; " + Ancla(b->Anchor.get()) + "; " + Anfitrion(*b) + ".");
  }
}

// The walk starts at the first building, whose host reminds the player that
// another building comes next, as a tap on it would have it say.
void KemuPaseoDeMuestra::HablarAnfitrionDeSalida() {
  const int salida = SiguienteEdificio(-1);
  const RouteBuildingInstance* b = salida >= 0 ? edificios_[salida].get() : nullptr;
  if (!b || !b->Definition) return;
  RouteHostCharacter* host = AnfitrionDe(*b);
  engine::GameObject* hostObject = host ? &host->gameObject() : nullptr;
  const std::string fallback = b->Definition->LocalizedName();
  const CharacterDialogueRef dialogue = b->ResolveDialogue();
  const std::string name = HostSpeech::ResolveSpeakerName(hostObject, dialogue.get(), fallback);
  const std::string nameKey = name == fallback ? b->Definition->NameKey() : std::string();
  const std::vector<std::string> args{NombreDe(tramo_)};
  if (HostSpeech::SpeakKey(hostObject, name, nameKey, kGateTurnoHablado, args, nullptr)) return;
  engine::Log::Warning(std::string(kTag) + UIStrings::Format(kGateTurnoAviso, args));
}

void KemuPaseoDeMuestra::InformarCuadro() const {
  const DialogueManager* dialogos = dialogos_.get();
  const engine::RichTextLabel* name = dialogos ? dialogos->characterNameText.get() : nullptr;
  const engine::RichTextLabel* text = dialogos ? dialogos->dialogueText.get() : nullptr;
  if (!text) return;
  engine::Log::Info(std::string(kTag) + "Dialogo: " + (name ? name->text() + ": " : std::string()) + text->text());
}

}  // namespace kemu
