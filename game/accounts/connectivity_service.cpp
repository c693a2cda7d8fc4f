/*
 * Decides whether the internet is reachable by racing HEAD requests and turning the outcome into
 * one online flag. Update starts Probar once proximaPrueba_ is due; Probar polls its requests
 * frame by frame and hands the result to AplicarVeredicto, which schedules the next probe and is
 * the one place that turns the flag offline. VigilarInterfaz runs beside it and forces a probe
 * when an interface returns or stays away, while ReportarTraficoOk can turn the flag online
 * without a probe. Cancelling raises generacion_, and a routine that wakes to a different
 * generation quits without touching the state.
 */
#include "game/accounts/connectivity_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/base/log.h"
#include "engine/mapview/tile_manager.h"
#include "engine/net/http_client.h"
#include "engine/net/network_state.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/accounts/kemu_backend_settings.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

constexpr const char* kLogPrefix = "[Connectivity] ";
constexpr double kTiron = 0.75;               // a frame longer than this is a hitch, seconds
constexpr double kReintentoTrasTiron = 0.75;  // probe again after an ignored failure, seconds
constexpr double kMargenCargaEscena = 0.5;    // a scene load this close before a probe spoils it, seconds
constexpr double kPasoVigilancia = 0.25;      // interface watch period, real seconds

using Singleton = SceneSingleton<ConnectivityService>;
// Kept for the whole process, so traffic evidence does not depend on one instance. Starting at
// -100 keeps the default 20 s evidence window closed at time 0, since 0 - (-100) = 100.
double g_ultimoTraficoOk = -100;

std::function<void(std::string_view)>& ForensicSink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

void Forense(const std::string& line) {
  if (const auto& sink = ForensicSink()) {
    sink(line);
  } else {
    KemuDeviceMemory::Log(line);
  }
}

// Unscaled time of the current frame; 0 without an engine (nothing to compare with).
double Ahora() { return engine::Engine::CurrentOrNull() != nullptr ? engine::Time::unscaledTime() : 0; }

bool InterfazArriba(engine::Reachability r) { return r != engine::Reachability::NotReachable; }

}  // namespace

ConnectivityService::ConnectivityService(ConnectivitySettings s) : settings(std::move(s)) {}

ConnectivityService::~ConnectivityService() { Liberar(enVuelo_); }

ConnectivityService* ConnectivityService::Instance() { return Singleton::Instance(); }
double ConnectivityService::ultimoTraficoOk() { return g_ultimoTraficoOk; }

void ConnectivityService::SetForensicLog(std::function<void(std::string_view)> sink) {
  ForensicSink() = std::move(sink);
}

void ConnectivityService::ReiniciarEstado() { g_ultimoTraficoOk = -100; }

void ConnectivityService::Bootstrap() {
  if (Instance() != nullptr) return;
  auto& eng = engine::Engine::Current();
  engine::GameObject* obj = eng.CreateObject("ConnectivityService");
  eng.DontDestroyOnLoad(obj);
  obj->AddComponent<ConnectivityService>();
}

void ConnectivityService::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) {
    duplicado_ = true;
    engine::Log::Warning(std::string(kLogPrefix) +
                         "A second connectivity service was created; it removes itself and the first one stays.");
    // Leaving before the subscriptions means a duplicate has no listeners for OnDestroy to undo.
    return;
  }
  // Baseline for the watch. With the field's initial NotReachable, a device already on a network
  // would look like one that had just reconnected.
  ultimaInterfaz_ = engine::NetworkReachability::Current();
  auto& eng = engine::Engine::Current();
  sceneLoadedId_ = eng.scenes().sceneLoaded.Subscribe(
      [this](engine::Scene&, engine::LoadSceneMode) { ultimaCargaEscena_ = Ahora(); });
  pauseId_ = eng.applicationPause.Subscribe([this](bool paused) { AlPausar(paused); });
  focusId_ = eng.applicationFocus.Subscribe([this](bool hasFocus) { AlCambiarFoco(hasFocus); });
}

void ConnectivityService::Start() {
  if (duplicado_) return;
  StartRoutine(VigilarInterfaz());
  PedirPruebaInmediata();
  auto& tiles = engine::TileManager::tileDownloaded();
  tiles.Unsubscribe(tileId_);  // never twice
  tileId_ = tiles.Subscribe([](engine::MapTile&) { AlDescargarTile(); });
}

void ConnectivityService::Update() {
  if (duplicado_) return;
  // A hitch noted in the frame a probe starts gets the same time as the probe's `inicio`, so it
  // counts as overlapping that probe.
  if (engine::Time::unscaledDeltaTime() > kTiron) ultimoTiron_ = Ahora();
  if (!probando_ && Ahora() >= proximaPrueba_) StartRoutine(Probar());
}

void ConnectivityService::OnDestroy() {
  Liberar(enVuelo_);
  probando_ = false;
  if (duplicado_) return;
  auto& eng = engine::Engine::Current();
  eng.scenes().sceneLoaded.Unsubscribe(sceneLoadedId_);
  eng.applicationPause.Unsubscribe(pauseId_);
  eng.applicationFocus.Unsubscribe(focusId_);
  engine::TileManager::tileDownloaded().Unsubscribe(tileId_);
  // Only the holder of the slot resets the network state, so a departing instance cannot wipe the
  // verdict of another one.
  if (Instance() == this) {
    Singleton::Release(*this);
    engine::NetworkState::Reset();  // no verdict any more
  }
}

// ---------------------------------------------------------------------------
// Probes

ConnectivityService::Sondeo ConnectivityService::Crear(const std::string& url, double timeoutSec, bool sinRedirecciones,
                                                       const std::string& caFile) {
  engine::HttpRequest request;
  request.method = "HEAD";
  request.url = url;
  request.timeoutSec = timeoutSec;
  request.connectTimeoutSec = timeoutSec;
  // With redirects off, a portal that redirects is seen by its own 3xx status, not by the page it
  // leads to.
  request.followRedirects = !sinRedirecciones;
  request.caFile = caFile;
  return Sondeo{url, engine::HttpClient::Shared().Send(std::move(request))};
}

bool ConnectivityService::RespondioDeVerdad(const Sondeo& sondeo) {
  if (!sondeo.op || !sondeo.op->isDone()) return false;
  const engine::HttpResponse& r = sondeo.op->response();
  if (r.outcome != engine::HttpOutcome::Ok || r.status <= 0) return false;
  // A captive portal answers the public probes with its own page: only the
  // exact empty answer proves the internet is there.
  if (sondeo.url.find("generate_204") != std::string::npos) return r.status == 204;
  // For other addresses any status counts, 404 and 500 included: a server that answers has been
  // reached.
  return true;
}

engine::Routine ConnectivityService::Probar() {
  probando_ = true;
  // This copy is compared after each wait. CancelarPruebaEnVuelo raises the member, so a mismatch
  // tells the routine it was cancelled.
  const int miGeneracion = ++generacion_;
  const double inicio = Ahora();
  const double limite = isOnline_ ? settings.timeoutConConexion : settings.timeoutSinConexion;
  // The defaults give 8 s online and 3 s offline. A limit of 2.5 becomes 2, and 0.4 rounds to 0
  // and is lifted to 1.
  const double timeoutSec = std::max(1.0, std::nearbyint(limite));  // halves to even

  std::vector<Sondeo> sondeos;
  sondeos.push_back(Crear(KemuBackendSettings::ApiRoot(), timeoutSec, false, KemuBackendSettings::CaFile()));
  for (const std::string& destino : settings.DestinosGenerales) sondeos.push_back(Crear(destino, timeoutSec, true));
  // Both lists share the same operations, which lets CancelarPruebaEnVuelo and OnDestroy cancel
  // them while this routine is suspended.
  enVuelo_ = sondeos;

  bool alguienRespondio = false;
  for (;;) {
    // Checked before any result is read. A newer probe may already own enVuelo_ and probando_, so
    // this path leaves both alone.
    if (generacion_ != miGeneracion) {
      Liberar(sondeos);  // cancelled: whoever cancelled owns the state now
      co_return;
    }
    // One genuine answer ends the wait at once, but a failure needs every request finished and so
    // takes as long as the slowest one.
    bool todosTerminaron = true;
    for (const Sondeo& s : sondeos) {
      if (!s.op->isDone()) {
        todosTerminaron = false;
      } else if (RespondioDeVerdad(s)) {
        alguienRespondio = true;
        break;
      }
    }
    if (alguienRespondio || todosTerminaron) break;
    co_await engine::NextFrame{};
  }

  Liberar(sondeos);
  // The probe is marked finished before the verdict, so listeners run by SetOnline already see
  // probando() as false.
  enVuelo_.clear();
  probando_ = false;
  AplicarVeredicto(alguienRespondio, inicio);
}

void ConnectivityService::AplicarVeredicto(bool alguienRespondio, double inicio) {
  const double now = Ahora();
  if (alguienRespondio) {
    // Any success ends the streak; only failures with no success between them add up.
    fallosSeguidos_ = 0;
    primerFalloEn_ = -1;
    g_ultimoTraficoOk = now;
    SetOnline(true);
    proximaPrueba_ = now + settings.intervaloConConexion;
    return;
  }
  // Scene loads and long frames starve the network thread and the radio; a
  // failure overlapping one says nothing about the connection.
  if (ultimaCargaEscena_ >= inicio - kMargenCargaEscena || ultimoTiron_ >= inicio) {
    // The failure is not counted and the streak stays as it was. For a probe begun at 10.0, a
    // scene load at 9.6 excuses it (9.6 >= 9.5) and one at 9.4 does not.
    proximaPrueba_ = now + kReintentoTrasTiron;
    return;
  }
  ++fallosSeguidos_;
  // The streak is dated from the start of its first counted probe, so the time that probe spent
  // waiting belongs to the span.
  if (primerFalloEn_ < 0) primerFalloEn_ = inicio;

  const engine::Reachability interfaz = engine::NetworkReachability::Current();
  const bool traficoReciente = now - g_ultimoTraficoOk < settings.segundosEvidenciaPasiva;
  const bool falloJoven = now - primerFalloEn_ < settings.segundosMinimosDeFallaConInterfaz;
  // Held-back failures remain counted. With the defaults, an interface up, no recent traffic and a
  // streak begun at 100, a failure at 119 is held (19 < 20) and retried after 2 s, while one at
  // 120 goes on to the count check. Without an interface nothing is held back.
  if (InterfazArriba(interfaz) && isOnline_ && (traficoReciente || falloJoven)) {
    proximaPrueba_ = now + 2.0 * settings.esperaTrasPrimerFallo;
    return;
  }
  // A limit of 0 or less acts as 1. Both waits are needed because AlPausar clears the count but
  // not the verdict, so a short streak can also occur while offline.
  if (fallosSeguidos_ < std::max(1, settings.fallosParaDeclararSinConexion)) {
    proximaPrueba_ = now + (isOnline_ ? settings.esperaTrasPrimerFallo : settings.intervaloSinConexion);
    return;
  }
  char segundos[32];
  std::snprintf(segundos, sizeof segundos, "%.0f", now - primerFalloEn_);
  Forense("CONEXION declarada perdida: " + std::to_string(fallosSeguidos_) + " sondeos fallidos en " + segundos +
          " s, interfaz=" + engine::ToString(interfaz));
  SetOnline(false);
  proximaPrueba_ = now + settings.intervaloSinConexion;
}

// probando_ drops here, not when the routine ends, so a new probe can start before the cancelled
// routine has woken and seen its stale generation.
void ConnectivityService::CancelarPruebaEnVuelo() {
  ++generacion_;
  Liberar(enVuelo_);
  enVuelo_.clear();
  probando_ = false;
}

// Cancels only operations still running and leaves the entries in place; callers clear the list
// where they need it empty.
void ConnectivityService::Liberar(std::vector<Sondeo>& lista) {
  for (Sondeo& s : lista)
    if (s.op && !s.op->isDone()) s.op->Cancel();
}

void ConnectivityService::CheckNowAsync() { PedirPruebaInmediata(); }

void ConnectivityService::PedirPruebaInmediata() {
  CancelarPruebaEnVuelo();
  // Zero makes the probe due at the next Update. Nothing is sent from here, so several requests
  // within one frame end in a single probe.
  proximaPrueba_ = 0;
}

// ---------------------------------------------------------------------------
// Interface watch and passive evidence

engine::Routine ConnectivityService::VigilarInterfaz() {
  for (;;) {
    RevisarInterfaz();
    co_await engine::WaitRealtime{kPasoVigilancia};
  }
}

void ConnectivityService::RevisarInterfaz() {
  const engine::Reachability actual = engine::NetworkReachability::Current();
  if (actual != ultimaInterfaz_) {
    ultimaInterfaz_ = actual;
    // Needed on each interface change, because the published value depends on the interface as
    // well as on isOnline_.
    PublicarEstadoDeRed();
    if (InterfazArriba(actual)) {
      sondeoPorInterfaz_ = false;
      sinInterfazDesde_ = -1;
      fallosSeguidos_ = 0;
      PedirPruebaInmediata();
      return;
    }
  }
  if (InterfazArriba(actual)) {
    sondeoPorInterfaz_ = false;
    sinInterfazDesde_ = -1;
    return;
  }
  const double now = Ahora();
  if (sinInterfazDesde_ < 0) {
    // The first check without an interface only notes the time. Noted at 5.0 with the default 1 s,
    // the probe is forced by the first check from 6.0 on.
    sinInterfazDesde_ = now;
  } else if (isOnline_ && !sondeoPorInterfaz_ && now - sinInterfazDesde_ >= settings.segundosSinInterfazParaDeclarar) {
    // The loss itself never sets the verdict: the probes do, and without an
    // interface they fail fast and are not held back.
    sondeoPorInterfaz_ = true;
    // Forced once per outage: sondeoPorInterfaz_ stays set until an interface is back. Otherwise
    // each 0.25 s check would cancel the probe the previous one had asked for.
    PedirPruebaInmediata();
  }
}

void ConnectivityService::ReportarTraficoOk() {
  // Recorded even while online or without a service, because AplicarVeredicto weighs this time
  // against later failures.
  g_ultimoTraficoOk = Ahora();
  ConnectivityService* s = Instance();
  if (s == nullptr || s->isOnline_) return;
  // An answer that arrives after the interface has dropped does not restore the verdict.
  if (!InterfazArriba(engine::NetworkReachability::Current())) return;
  s->fallosSeguidos_ = 0;
  s->primerFalloEn_ = -1;
  s->SetOnline(true);
}

void ConnectivityService::AlDescargarTile() { ReportarTraficoOk(); }

void ConnectivityService::AlPausar(bool paused) {
  if (!paused) {
    PedirPruebaInmediata();
    return;
  }
  // Forgetting the streak keeps time spent in the background out of the failure span. The verdict
  // itself stays as it was.
  CancelarPruebaEnVuelo();
  fallosSeguidos_ = 0;
  primerFalloEn_ = -1;
}

void ConnectivityService::AlCambiarFoco(bool hasFocus) {
  if (hasFocus) PedirPruebaInmediata();
}

// The map's downloads wait only while the verdict is offline and no interface
// is up: with one up, a downloaded tile is the quickest proof that the
// connection is back, so tiles keep trying (each failed one waits out its
// retry delay).
void ConnectivityService::PublicarEstadoDeRed() {
  engine::NetworkState::SetInternetReachable(isOnline_ || InterfazArriba(ultimaInterfaz_));
}

void ConnectivityService::SetOnline(bool online) {
  if (online == isOnline_) return;
  // The flag and the network state change before the events go out, so a listener that reads
  // IsOnline() gets the new value.
  isOnline_ = online;
  PublicarEstadoDeRed();
  if (online) {
    engine::Log::Warning(std::string(kLogPrefix) + "Conexion recuperada.");
    OnConnectivityRestored.InvokeIsolated("[Connectivity] OnConnectivityRestored");
  } else {
    engine::Log::Warning(std::string(kLogPrefix) + "Sin conexion a internet/datos.");
    OnConnectivityLost.InvokeIsolated("[Connectivity] OnConnectivityLost");
  }
}

}  // namespace kemu
