#pragma once
// The device's performance profile, set before the first scene loads: 60 fps
// everywhere; a low-tier device drops shadows, halves texture resolution,
// shrinks the particle budget and the LOD distance, and below 3072 MB of RAM
// also runs at 30 fps, so the system does not kill the game for memory.

namespace kemu {

class MobilePerformanceBootstrap {
 public:
  static constexpr int TargetFps = 60;
  static constexpr int TargetFpsBajo = 30;
  static constexpr int RamMinimaFps60MB = 3072;

  static void Init();
};

}  // namespace kemu
