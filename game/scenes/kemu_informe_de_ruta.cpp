/*
 * Writes a running account of a route to the log: buildings, guidance, visits, dialogue, camera
 * and minigames. Start subscribes to the route manager, the guide and the dialogue manager, whose
 * events are logged as they arrive. What is not taken from an event is polled in Update and
 * compared with a remembered flag or text, so that a change gives one line and not one per frame.
 * OnDestroy gives back the subscriptions.
 */
#include "game/scenes/kemu_informe_de_ruta.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/dialogue_localization.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"
#include "game/dialogue/host_speech.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_input_gate.h"
#include "game/map/nubaro_espacio_personal.h"
#include "game/map/rumbal_map_setup.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"
#include "game/routes/route_minigame_launcher.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[Ruta] ";

std::string Punto(engine::Vector3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

std::string Segundos(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

// Rounds to whole metres, so 12.4 reads "12 m".
std::string Metros(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f m", m);
  return text;
}

// Puts the geographic target beside the world position it ended up at, so a misplaced building can
// be spotted in the log. Seven decimals of a degree of latitude are about one centimetre.
std::string Ancla(const GeoAnchoredBuilding* anchor) {
  if (!anchor || !anchor->HasGeo()) return "sin ancla";
  char text[64];
  std::snprintf(text, sizeof text, "%.7f, %.7f", anchor->TargetLat(), anchor->TargetLon());
  return std::string("ancla ") + text + " -> " + Punto(anchor->transform().position());
}

// Returns text for a building without a host too, so InformarEdificios can join the result into
// its line without a check.
std::string Anfitrion(const RouteBuildingInstance& b) {
  const auto* host = b.gameObject().GetComponentInChildren<RouteHostCharacter>(false);
  if (!host) return "sin anfitrion";
  const CharacterDialogueRef dialogue = b.ResolveDialogue();
  const std::string name = HostSpeech::ResolveSpeakerName(&host->gameObject(), dialogue.get(), "Anfitrion");
  return "anfitrion " + name + " en " + Punto(host->transform().position());
}

// Accepts a missing definition and shows "?", which NombreDelActual relies on when there is no
// manager or current building.
std::string Nombre(const BuildingDefinitionRef& b) { return b ? b->LocalizedName() : std::string("?"); }

// The building a host receives at, else the host's own object.
std::string EdificioDe(const RouteHostCharacter& host) {
  const engine::GameObject* edificio = host.building.get();
  const auto* instancia = edificio ? edificio->GetComponent<RouteBuildingInstance>() : nullptr;
  return instancia && instancia->Definition ? instancia->Definition->LocalizedName() : host.gameObject().name();
}

// Expects an ordinal that counts from 1. The advance event carries an index from 0, so its handler
// adds one and index 0 of 5 reads "1/5"; the visit event's ordinal is passed on as it is.
std::string DeTotal(int ordinal, int total) { return std::to_string(ordinal) + "/" + std::to_string(total); }

std::string Pantalla() {
  const engine::DeviceInfo& device = engine::Device::Get();
  // A square screen counts as vertical.
  const bool vertical = device.screenHeight() >= device.screenWidth();
  return std::to_string(device.screenWidth()) + "x" + std::to_string(device.screenHeight()) +
         (vertical ? " (vertical)" : " (horizontal)");
}

// The text of the chrome's `name` label, empty when it has none.
std::string TextoDe(engine::GameObject& root, const std::string& name) {
  for (const engine::Text* text : root.GetComponentsInChildren<engine::Text>(true))
    if (text->gameObject().name() == name) return text->text;
  return {};
}

}  // namespace

void KemuInformeDeRuta::Build(engine::Engine& engine) {
  engine.CreateObject("InformeDeRuta")->AddComponent<KemuInformeDeRuta>();
}

// Each source is optional and looked up once. One that does not exist when Start runs is not
// searched for again, so this object has to start after the managers it is to report on.
void KemuInformeDeRuta::Start() {
  if (RouteManager* rutas = RouteManager::Instance()) SuscribirRutas(*rutas);
  if (RouteGuideManager* guide = RouteGuideManager::Find()) SuscribirGuia(*guide);
  if (DialogueManager* dialogos = DialogueManager::Instance()) {
    dialogos_ = dialogos;
    linea_ = dialogos->OnLineCompleted.Subscribe(
        [this](int index, const DialogueLine& line) { InformarLinea(index, line); });
  }
}

// Keeps the manager and one handle per event, because OnDestroy needs both to unsubscribe. These
// handlers capture nothing and work from the event's arguments alone.
void KemuInformeDeRuta::SuscribirRutas(RouteManager& rutas) {
  rutas_ = &rutas;
  iniciada_ = rutas.OnRouteStarted.Subscribe([](const RouteDefinitionRef& r) {
    engine::Log::Info(std::string(kTag) + "Empieza la ruta " + r->LocalizedName() + ".");
  });
  avance_ = rutas.OnAdvancedToBuilding.Subscribe([](const BuildingDefinitionRef& b, int index, int total) {
    engine::Log::Info(std::string(kTag) + "La guia lleva a " + Nombre(b) + " (" + DeTotal(index + 1, total) + ").");
  });
  objetivo_ = rutas.OnBuildingObjectiveReady.Subscribe([](const RouteDefinitionRef&, const BuildingDefinitionRef& b) {
    engine::Log::Info(std::string(kTag) + "Objetivo abierto en " + Nombre(b) + ".");
  });
  visita_ = rutas.OnBuildingVisited.Subscribe(
      [](const RouteDefinitionRef&, const BuildingDefinitionRef& b, int ordinal, int total) {
        // The player's id is read when the visit is reported and not when subscribing, so it
        // belongs to the session of that moment.
        engine::Log::Info(std::string(kTag) + "Visita guardada: " + Nombre(b) + " (" + DeTotal(ordinal, total) +
                          ") para el jugador " + std::to_string(KemuSessionStore::IdJugador()) + ".");
      });
  completada_ = rutas.OnRouteCompleted.Subscribe([](const RouteDefinitionRef& r) {
    engine::Log::Info(std::string(kTag) + "Ruta completada: " + r->LocalizedName() + ".");
  });
}

// Unlike most of the route handlers' data, the building's name is not part of these events. The
// first two handlers therefore capture this to ask for it, and they must not outlive the
// component.
void KemuInformeDeRuta::SuscribirGuia(RouteGuideManager& guide) {
  guide_ = &guide;
  calculada_ = guide.OnRouteCalculated.Subscribe([this] {
    // The event brings no figures, so the source and distance of the route are read from the guide
    // itself, through a reference that may have become empty.
    if (const RouteGuideManager* g = guide_.get())
      engine::Log::Info(std::string(kTag) + "Ruta " + std::string(RouteSourceText(g->LastRouteSource())) + ": " +
                        Metros(g->LastRouteDistanceMeters()) + " hasta " + NombreDelActual() + ".");
  });
  llegada_ = guide.OnRouteReachedTarget.Subscribe(
      [this] { engine::Log::Info(std::string(kTag) + "Llegada a " + NombreDelActual() + "."); });
  error_ = guide.OnRouteError.Subscribe(
      [](const std::string& message) { engine::Log::Warning(std::string(kTag) + "Sin ruta: " + message); });
}

std::string KemuInformeDeRuta::NombreDelActual() const {
  const RouteManager* rutas = rutas_.get();
  return Nombre(rutas ? rutas->CurrentBuildingDefinition() : nullptr);
}

void KemuInformeDeRuta::Update() {
  // Tried on each frame until the map is ready, then never again. The flag is set before the
  // report, so a map without a route gives its warning once too, and the search for the map set-up
  // stops.
  if (!edificiosInformados_) {
    const auto* mapa = gameObject().engine().FindObjectOfType<RumbalMapSetup>();
    if (mapa && mapa->MapReady()) {
      edificiosInformados_ = true;
      InformarEdificios();
    }
  }
  if (const RouteGuideManager* guide = guide_.get()) InformarDesvio(*guide);
  InformarMinijuego();
  InformarCamara();
}

// Once per host's dialogue: the close-up as it settled, then the zoom the map
// went back to.
void KemuInformeDeRuta::InformarCamara() {
  // Two flags are needed because the dialogue may end before the director lets go of the camera.
  // camaraEnfocada_ lasts as long as the dialogue and stops a second close-up report;
  // camaraTomada_ lasts until the camera is released and makes sure the return is logged only
  // after a reported close-up.
  const DialogueCameraDirector* d = DialogueCameraDirector::Instance();
  if (d == nullptr) return;
  const engine::Transform* hablante = d->HablanteActual();
  const RouteHostCharacter* host = hablante ? RouteHostCharacter::FindOnOrAbove(hablante->gameObject()) : nullptr;
  // Waiting for a blend of 1 means the figures describe the close-up as it settled, not a camera
  // still on its way.
  if (host != nullptr && d->CameraOverrideActive() && d->Blend() >= 1 && !camaraEnfocada_) {
    camaraEnfocada_ = true;
    camaraTomada_ = true;
    const DialogueCameraDirector::UltimoAcercamiento& a = d->ultimoAcercamiento();
    char text[160];
    // remainder folds the turn into -180 to 180 degrees, so 270 is shown as -90 and 450 as 90. A
    // negative tile wait stands for no wait. The text made for the wait is a temporary that lives
    // until the whole call ends, so its c_str stays valid while snprintf reads it.
    std::snprintf(text, sizeof text, "zoom %.2f, %s, giro %.0f grados con %d de 4 lineas de vista tapadas", a.zoom,
                  a.esperaTiles < 0 ? "sin espera de tiles" : ("espera de tiles " + Segundos(a.esperaTiles)).c_str(),
                  std::remainder(a.yaw, 360.0f), a.lineasTapadas);
    const NubaroEspacioPersonal* espacio = NubaroEspacioPersonal::Instance();
    engine::Log::Info(std::string(kTag) + "Camara de dialogo en " + EdificioDe(*host) + ": " + text + ".");
    engine::Log::Info(std::string(kTag) + "Nubaro se aparta " +
                      (espacio ? Punto(espacio->OffsetVisual()) : std::string("(sin espacio personal)")) + ".");
  }
  // Cleared only when the dialogue is over, so a change of speaker within it gives no second
  // report.
  if (!d->EnDialogo()) camaraEnfocada_ = false;
  if (camaraTomada_ && !d->ControlaLaCamara()) {
    camaraTomada_ = false;
    char text[64];
    // Read once the director no longer controls the camera, so this is the zoom the map is left
    // with.
    std::snprintf(text, sizeof text, "%.2f", DialogueCameraDirector::LeerZoom());
    engine::Log::Info(std::string(kTag) + "Camara de vuelta al mapa: zoom " + text + ".");
  }
}

void KemuInformeDeRuta::InformarEdificios() const {
  const RouteManager* rutas = rutas_.get();
  // The conditional makes a temporary, and binding it to a const reference keeps it alive to the
  // end of the method. No manager leads to an empty route, so the return below also covers a null
  // rutas and the later uses need no check.
  const RouteDefinitionRef& ruta = rutas ? rutas->CurrentRoute() : RouteDefinitionRef();
  if (!ruta) {
    engine::Log::Warning(std::string(kTag) + "No hay ruta en el mapa.");
    return;
  }
  const auto& slots = rutas->spawnedBuildings();
  engine::Log::Info(std::string(kTag) + "La ruta " + ruta->LocalizedName() + " (" + ruta->ResolvedId() + ") tiene " +
                    std::to_string(ruta->BuildingCount()) + " edificios.");
  // An empty slot is reported and skipped but keeps its number: with three slots and the second
  // one empty, the lines read 1/3, a warning for 2/3, and 3/3.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string n = DeTotal(static_cast<int>(i) + 1, static_cast<int>(slots.size()));
    const RouteBuildingInstance* b = slots[i].get();
    if (!b || !b->Definition) {
      engine::Log::Warning(std::string(kTag) + "Edificio " + n + ": sin objeto en el mapa; se omite.");
      continue;
    }
    const BuildingDefinition& d = *b->Definition;
    engine::Log::Info(std::string(kTag) + "Edificio " + n + ": " + d.ResolvedId() + " \"" + d.LocalizedName() +
                      "\"; " + Ancla(b->Anchor.get()) + "; " + Anfitrion(*b) + (b->IsVisited ? "; visitado." : "."));
  }
}

// What the player reads: the speaker's name and the line in the chosen
// language, as the dialogue box resolves them, else the manager's own view.
void KemuInformeDeRuta::InformarLinea(int index, const DialogueLine& line) const {
  // The box needs the manager as well, because the speaker's name comes from the current dialogue.
  // If either is absent the labels are read instead, and with no text label nothing is logged.
  const DialogueManager* dialogos = dialogos_.get();
  if (const DialogueToolkitPresenter* box = DialogueToolkitPresenter::Instance(); box && dialogos) {
    const std::string name = DialogueLocalization::GetCharacterName(dialogos->currentDialogue().get());
    engine::Log::Info(std::string(kTag) + "Dialogo: " + (name.empty() ? std::string() : name + ": ") +
                      box->ResolveLineText(index, line));
    return;
  }
  const engine::RichTextLabel* name = dialogos ? dialogos->characterNameText.get() : nullptr;
  const engine::RichTextLabel* text = dialogos ? dialogos->dialogueText.get() : nullptr;
  if (!text) return;
  engine::Log::Info(std::string(kTag) + "Dialogo: " + (name ? name->text() + ": " : std::string()) + text->text());
}

// A minigame is reported once it is fully open, and again once its close
// has the map back; every change of its chrome's score lines while it shows.
void KemuInformeDeRuta::InformarMinijuego() {
  const RouteMinigameLauncher* launcher = RouteMinigameLauncher::Instance();
  if (!launcher) return;
  // Runs as soon as the launcher is open, even during its opening sequence, so a score line can
  // come before the line that says the minigame is open.
  if (launcher->isOpen) InformarChrome(*launcher);
  // The flag is raised only after the opening sequence and lowered only once the launcher has
  // closed, so the two reports come in pairs. A minigame closed before its opening sequence is
  // over gives neither.
  if (!minijuegoAbierto_ && launcher->isOpen && !launcher->SequenceRunning()) {
    minijuegoAbierto_ = true;
    engine::Log::Info(std::string(kTag) + "Minijuego abierto en " + NombreDelActual() + ": " +
                      launcher->currentSceneName + ", pantalla " + Pantalla() + ".");
  }
  if (!minijuegoAbierto_ || launcher->isOpen) return;
  minijuegoAbierto_ = false;
  // Forgetting the last score makes the next minigame log its first lines even if they read the
  // same.
  puntajeMostrado_.clear();
  const bool camara = engine::Camera::main() != nullptr;
  engine::Log::Info(std::string(kTag) + "De vuelta en el mapa: camara " + (camara ? "encendida" : "apagada") +
                    ", mapa " + (MapInputGate::IsBlocked() ? "bloqueado" : "libre") + ", pantalla " + Pantalla() +
                    ".");
}

void KemuInformeDeRuta::InformarChrome(const RouteMinigameLauncher& launcher) {
  engine::GameObject* root = launcher.chromeHandle ? launcher.chromeHandle->Root() : nullptr;
  if (!root) return;
  // The separator keeps this text from ever being empty, so it differs from the cleared
  // puntajeMostrado_ and the first look at a chrome is always logged, even with both labels blank.
  const std::string lineas = TextoDe(*root, "CurrentText") + " | " + TextoDe(*root, "BestText");
  if (lineas == puntajeMostrado_) return;
  puntajeMostrado_ = lineas;
  engine::Log::Info(std::string(kTag) + "Minijuego: " + lineas);
}

// Each off-route spell once, when the player leaves the drawn route and when
// they are back on it.
void KemuInformeDeRuta::InformarDesvio(const RouteGuideManager& guide) {
  // The limit itself still counts as on the route: were it 30, then 30 would be on and 30.1 off.
  // An inactive route is never off, whatever deviation was last measured.
  const bool off = guide.IsRouteActive() && guide.lastDeviationMeters() > guide.settings.rerouteDeviationMeters;
  if (off == fueraDeRuta_) return;
  fueraDeRuta_ = off;
  engine::Log::Info(std::string(kTag) + (off ? "Fuera de la ruta (" + Metros(guide.lastDeviationMeters()) + ")."
                                             : std::string("De nuevo en la ruta.")));
}

// Each reference is tested because a manager may be destroyed first, and then there is nothing
// left to unsubscribe from. For those that remain this step is required: several handlers hold
// this and would otherwise be called on a destroyed component.
void KemuInformeDeRuta::OnDestroy() {
  if (RouteManager* rutas = rutas_.get()) {
    rutas->OnRouteStarted.Unsubscribe(iniciada_);
    rutas->OnAdvancedToBuilding.Unsubscribe(avance_);
    rutas->OnBuildingObjectiveReady.Unsubscribe(objetivo_);
    rutas->OnBuildingVisited.Unsubscribe(visita_);
    rutas->OnRouteCompleted.Unsubscribe(completada_);
  }
  if (RouteGuideManager* guide = guide_.get()) {
    guide->OnRouteCalculated.Unsubscribe(calculada_);
    guide->OnRouteReachedTarget.Unsubscribe(llegada_);
    guide->OnRouteError.Unsubscribe(error_);
  }
  if (DialogueManager* dialogos = dialogos_.get()) dialogos->OnLineCompleted.Unsubscribe(linea_);
}

}  // namespace kemu
