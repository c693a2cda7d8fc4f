#include "game/core/mobile_performance_bootstrap.h"

#include <string>

#include "engine/base/log.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/kemu_device_port.h"

namespace kemu {

void MobilePerformanceBootstrap::Init() {
  KemuDeviceSettings& s = KemuDevicePort::Settings();
  s.targetFrameRate = TargetFps;
  const int ramMB = KemuDevicePort::Facts().systemMemoryMB;
  const KemuDeviceTier tier = KemuDeviceMemory::Tier();
  if (tier != KemuDeviceTier::Low) {
    engine::Log::Info("[MobilePerformanceBootstrap] Dispositivo de gama " + std::string(KemuDeviceTierName(tier)) +
                      " (" + std::to_string(ramMB) + "MB RAM): " + std::to_string(TargetFps) +
                      " fps y calidad normal.");
    return;
  }
  engine::Log::Info("[MobilePerformanceBootstrap] Dispositivo de gama baja/media-baja detectado (" +
                    std::to_string(ramMB) +
                    "MB RAM). Aplicando ajustes de rendimiento reducidos para evitar cierres forzados por el sistema.");
  s.shadows = false;
  s.globalTextureMipmapLimit = 1;
  s.particleRaycastBudget = 64;
  s.lodBias = 0.7f;
  if (ramMB < RamMinimaFps60MB) s.targetFrameRate = TargetFpsBajo;
}

}  // namespace kemu
