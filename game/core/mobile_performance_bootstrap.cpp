/*
 * Sets the frame rate for every device, then lowers quality settings on the low tier alone.
 */
#include "game/core/mobile_performance_bootstrap.h"

#include <string>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "game/core/kemu_device_memory.h"

namespace kemu {

void MobilePerformanceBootstrap::Init() {
  engine::DeviceInfo& device = engine::Device::Get();
  device.SetTargetFrameRate(TargetFps);
  const int ramMB = device.systemMemoryMB();
  const KemuDeviceTier tier = KemuDeviceMemory::Tier();
  if (tier != KemuDeviceTier::Low) {
    engine::Log::Info("[MobilePerformanceBootstrap] Dispositivo de gama " + std::string(KemuDeviceTierName(tier)) +
                      " (" + std::to_string(ramMB) + "MB RAM): " + std::to_string(TargetFps) +
                      " fps y calidad normal.");
    // The tier decides before the RAM figure does: outside the low tier, quality and frame rate
    // stay as they are, however few megabytes are reported.
    return;
  }
  engine::Log::Info("[MobilePerformanceBootstrap] Dispositivo de gama baja/media-baja detectado (" +
                    std::to_string(ramMB) +
                    "MB RAM). Aplicando ajustes de rendimiento reducidos para evitar cierres forzados por el sistema.");
  engine::QualitySettings& q = device.quality();
  q.shadows = false;
  q.globalTextureMipmapLimit = 1;
  q.particleRaycastBudget = 64;
  q.lodBias = 0.7f;
  // Replaces the rate set at the top: with 2048 MB the target drops from 60 to 30, while exactly
  // 3072 MB keeps 60.
  if (ramMB < RamMinimaFps60MB) device.SetTargetFrameRate(TargetFpsBajo);
}

}  // namespace kemu
