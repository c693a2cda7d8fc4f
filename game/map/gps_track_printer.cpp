/*
 * Attaches two logging listeners to the current GPS service and moves them whenever that service
 * changes. Update compares GPSLocationService::Instance() with followed_, and Follow detaches from
 * the old service before it attaches to the new one. The two listener ids belong to the service
 * held in followed_, so the three must change together.
 */
#include "game/map/gps_track_printer.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/map/gps_location_service.h"

namespace kemu {

GPSTrackPrinter& GPSTrackPrinter::Create(engine::Engine& engine) {
  if (auto* existing = engine.FindObjectOfType<GPSTrackPrinter>(true)) return *existing;
  engine::GameObject* obj = engine.CreateObject("GPSTrackPrinter");
  engine.DontDestroyOnLoad(obj);
  return *obj->AddComponent<GPSTrackPrinter>();
}

// Checked every frame: the service is a scene singleton that comes and goes.
void GPSTrackPrinter::Update() {
  GPSLocationService* current = GPSLocationService::Instance();
  if (current != followed_.get()) Follow(current);
}

void GPSTrackPrinter::OnDestroy() { Unfollow(); }

void GPSTrackPrinter::Follow(GPSLocationService* service) {
  // Has to come before followed_ is reassigned, because Unfollow removes the stored ids through
  // followed_. With a null service the printer simply stays detached.
  Unfollow();
  followed_.Reset(service);
  if (!service) return;
  // The captured raw pointer is used only while that same service is raising its own event.
  locationListener_ = service->OnLocationUpdated.Subscribe([service](float lat, float lon) {
    char line[160];
    // snprintf cuts a longer text to 159 characters plus the terminator.
    std::snprintf(line, sizeof line, "[GPS] Posicion %.7f,%.7f precision %.1f m estado %s%s", lat, lon,
                  service->Accuracy(), ToString(service->Status()),
                  service->IsFallbackPosition() ? " (posicion por defecto, sin fix real)" : "");
    engine::Log::Info(line);
  });
  statusListener_ = service->OnStatusChanged.Subscribe([service](GPSStatus status) {
    char line[160];
    std::snprintf(line, sizeof line, "[GPS] Estado publicado %s en %.7f,%.7f", ToString(status), service->Latitude(),
                  service->Longitude());
    engine::Log::Info(line);
  });
}

void GPSTrackPrinter::Unfollow() {
  if (GPSLocationService* service = followed_.get()) {
    service->OnLocationUpdated.Unsubscribe(locationListener_);
    service->OnStatusChanged.Unsubscribe(statusListener_);
  }
  followed_.Reset();
}

}  // namespace kemu
