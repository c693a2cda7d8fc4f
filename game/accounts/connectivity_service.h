#pragma once
// The app's one verdict on whether the internet (and the backend) can be
// reached, and the two events raised when it changes.
//
// The verdict starts online and moves only through SetOnline. Probes (HEAD
// requests to the backend's API root and to public "generate_204" addresses)
// run one at a time; the interface watch forces a probe when the device loses
// its network; passive evidence (map tiles, routing answers) restores the
// verdict at once. False alarms are what this class is built against: with an
// interface up it takes consecutive failed probes spread over
// `segundosMinimosDeFallaConInterfaz`, without recent traffic, to go offline.
//
// Probe timing: waiting for proximaPrueba -> probing (one probe) -> verdict ->
// waiting. A cancelled probe (pause, resume, focus regained, interface change,
// manual request) is recognised by its generation and its results are never
// applied.
//
// Main thread only. The events are raised from Update or from routine steps
// (probe verdicts, the interface watch) or from ReportarTraficoOk's caller.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"
#include "engine/net/http_operation.h"
#include "engine/net/network_reachability.h"
#include "engine/scene/component.h"

namespace kemu {

// Fields of the service; all times are seconds of unscaled real time.
struct ConnectivitySettings {
  float intervaloConConexion = 10;               // between probes while online and well; default 10
  float timeoutConConexion = 8;                  // each probe request's limit while online; default 8
  int fallosParaDeclararSinConexion = 3;         // consecutive failures to go offline (<1 counts 1); default 3
  float esperaTrasPrimerFallo = 1;               // wait after a failure while online (x2 while held back); default 1
  float segundosMinimosDeFallaConInterfaz = 20;  // with an interface up, failures must span this; default 20
  float segundosEvidenciaPasiva = 20;            // traffic this recent proves the connection; default 20
  float intervaloSinConexion = 1.5f;             // between probes while offline; default 1.5
  float timeoutSinConexion = 3;                  // each probe request's limit while offline; default 3
  float segundosSinInterfazParaDeclarar = 1;     // no interface this long forces a probe; default 1
  // The backend's API root (KemuBackendSettings::ApiRoot, trusted by its CA
  // file) is probed too, following redirects.
  // Public reachability addresses, probed without redirects; an address holding
  // "generate_204" counts only when it answers exactly 204.
  std::vector<std::string> DestinosGenerales = {
      "https://connectivitycheck.gstatic.com/generate_204",
      "https://www.google.com/generate_204",
  };
};

class ConnectivityService : public engine::Component {
 public:
  explicit ConnectivityService(ConnectivitySettings settings = {});
  ~ConnectivityService() override;

  // The one service, or nullptr before it exists.
  static ConnectivityService* Instance();
  bool IsOnline() const { return isOnline_; }

  // Raised only when the verdict changes. Listener exceptions are logged.
  engine::Event<> OnConnectivityLost;
  engine::Event<> OnConnectivityRestored;

  // Passive evidence that traffic just succeeded (a routing answer, a map
  // tile). Never fails; restores the verdict at once when offline with an
  // interface up.
  static void ReportarTraficoOk();
  // Every tile the map downloads is proof of traffic; the service hears of
  // them from TileManager::tileDownloaded while it lives.
  static void AlDescargarTile();

  // Identical requests for an immediate probe: cancel the one in flight, probe now.
  void CheckNowAsync();
  void PedirPruebaInmediata();

  // Start hook (before the first scene loads): creates the persistent object
  // "ConnectivityService" with the service unless one exists.
  static void Bootstrap();
  // Start hook (subsystem registration): process-wide state back to its start.
  static void ReiniciarEstado();

  // Where the forensic breadcrumbs go; by default KemuDeviceMemory::Log.
  // Tests capture them here; an empty sink restores the default.
  static void SetForensicLog(std::function<void(std::string_view)> sink);

  ConnectivitySettings settings;

  // Read-outs for diagnostics and tests.
  int fallosSeguidos() const { return fallosSeguidos_; }
  double primerFalloEn() const { return primerFalloEn_; }
  bool probando() const { return probando_; }
  double proximaPrueba() const { return proximaPrueba_; }
  int generacion() const { return generacion_; }
  static double ultimoTraficoOk();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Sondeo {
    std::string url;
    std::shared_ptr<engine::HttpOperation> op;
  };

  engine::Routine Probar();
  engine::Routine VigilarInterfaz();
  void RevisarInterfaz();
  Sondeo Crear(const std::string& url, double timeoutSec, bool sinRedirecciones, const std::string& caFile = {});
  static bool RespondioDeVerdad(const Sondeo& sondeo);
  void AplicarVeredicto(bool alguienRespondio, double inicio);
  void CancelarPruebaEnVuelo();
  static void Liberar(std::vector<Sondeo>& lista);
  void SetOnline(bool online);
  void PublicarEstadoDeRed();
  // Back from the background, or focus regained: probe at once.
  void AlPausar(bool paused);
  void AlCambiarFoco(bool hasFocus);

  bool isOnline_ = true;
  bool duplicado_ = false;
  int fallosSeguidos_ = 0;
  double primerFalloEn_ = -1;
  int generacion_ = 0;
  bool probando_ = false;
  double proximaPrueba_ = 0;
  std::vector<Sondeo> enVuelo_;
  engine::Reachability ultimaInterfaz_ = engine::Reachability::NotReachable;
  double sinInterfazDesde_ = -1;
  bool sondeoPorInterfaz_ = false;
  double ultimaCargaEscena_ = -100;
  double ultimoTiron_ = -100;
  engine::ListenerId sceneLoadedId_ = 0;
  engine::ListenerId pauseId_ = 0;
  engine::ListenerId focusId_ = 0;
  engine::ListenerId tileId_ = 0;
};

}  // namespace kemu
