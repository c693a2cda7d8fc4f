#pragma once
// A world whose backend is a TLS loopback server, with a signed-in player and
// a script of answers to the progress uploads: what progress synchronisation
// tests set up.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/accounts/kemu_backend_settings.h"
#include "game/accounts/kemu_progreso_cola.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/accounts/kemu_session_store.h"
#include "game/routes/building_definition.h"
#include "tests/support/http_frames.h"
#include "tools/loopback/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu::test {

inline constexpr const char* kProgresoPath = "/api/progreso-minijuego";
inline constexpr const char* kEdificiosPath = "/api/edificios";

// A building asset as the route area would hand it over.
inline BuildingDefinitionRef Edificio(std::string assetName, std::int32_t idEdificioBackend = -1,
                                      std::string displayName = "Sin nombre", std::string buildingId = "",
                                      std::string nombreEnBackend = "") {
  auto def = std::make_shared<BuildingDefinition>();
  def->assetName = std::move(assetName);
  def->idEdificioBackend = idEdificioBackend;
  def->displayName = std::move(displayName);
  def->buildingId = std::move(buildingId);
  def->nombreEnBackend = std::move(nombreEnBackend);
  return def;
}

class ProgresoSyncFixture : public ::testing::Test {
 protected:
  ProgresoSyncFixture() {
    server.SetDefaultHandler([this](const loopback::RecordedRequest& r) { return NextUpload(r); });
    StartWorld();
  }

  // A fresh world (a restart of the app) on the same data folder, player 7
  // signed in.
  void Restart() {
    world.reset();
    StartWorld();
  }

  void SignIn(std::int32_t jugador, std::int32_t expiraEnSegundos = 3600) {
    KemuSessionStore::SaveSession("token-" + std::to_string(jugador), expiraEnSegundos, jugador, "Ana",
                                  "ana@example.org");
  }

  // Answers to the uploads in order; the last one repeats.
  void ScriptUploads(std::vector<loopback::LoopbackReply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    uploads_.assign(replies.begin(), replies.end());
  }

  // Steps, with every answer handed over first, until no routine of the sync
  // runs any more.
  void Settle() {
    for (int i = 0; i < 600; ++i) {
      if (Idle()) return;
      StepAfterAnswers(*world, 1.0 / 60);
    }
    ADD_FAILURE() << "the sync never settled";
  }
  bool Idle() const {
    auto* sync = world->engine().FindObjectOfType<KemuProgresoSync>(true);
    return sync == nullptr || world->engine().routines().CountOf(sync) == 0;
  }

  void SyncAndSettle() {
    KemuProgresoSync::Sincronizar();
    Settle();
  }

  std::vector<loopback::RecordedRequest> Requests(const std::string& method, const std::string& path) const {
    std::vector<loopback::RecordedRequest> out;
    for (loopback::RecordedRequest& r : server.requests())
      if (r.method == method && r.path == path) out.push_back(std::move(r));
    return out;
  }
  // The building id of each upload, in the order they were sent.
  std::vector<int> UploadedIds() const {
    std::vector<int> ids;
    for (const loopback::RecordedRequest& r : Requests("PUT", kProgresoPath))
      ids.push_back(nlohmann::json::parse(r.body).value("idEdificio", -1));
    return ids;
  }

  static Cola Queue(std::int32_t jugador) { return KemuProgresoCola::Leer(KemuProgresoCola::Clave(jugador)); }
  static void Queue(std::int32_t jugador, const Cola& cola) {
    KemuProgresoCola::Guardar(KemuProgresoCola::Clave(jugador), cola);
  }

  loopback::LoopbackServer server{{.tls = true}};
  TempFolder data;  // the device's data folder, kept across restarts
  std::unique_ptr<TestWorld> world;
  engine::LogCapture log;

 private:
  void StartWorld() {
    world = std::make_unique<TestWorld>(TestWorldOptions{.dataPath = data.path()});
    EXPECT_EQ(KemuBackendSettings::SetOrigen("https://127.0.0.1:" + std::to_string(server.port())), "");
    KemuBackendSettings::SetCaFile(KEMU_SOURCE_DIR "/tests/support/fixtures/loopback_cert.pem");
    SignIn(7);  // again after a restart: the token may live in the secure store, which stays in memory
  }

  loopback::LoopbackReply NextUpload(const loopback::RecordedRequest& r) {
    if (r.method != "PUT" || r.path != kProgresoPath) return {.status = 404, .body = "sin guion: " + r.path};
    std::lock_guard<std::mutex> lock(mutex_);
    if (uploads_.empty()) return {.status = 200};
    loopback::LoopbackReply reply = uploads_.front();
    if (uploads_.size() > 1) uploads_.pop_front();
    return reply;
  }

  std::mutex mutex_;
  std::deque<loopback::LoopbackReply> uploads_;  // guarded
};

}  // namespace kemu::test
