/*
 * Keeps the global texture switches in one State object that the static accessors read and write.
 * It is built on first use, so code running during static initialization can reach it safely. Its
 * member initializers are the defaults, and Reset, also registered with ProcessResets, restores
 * them by assigning a new State.
 */
#include "engine/render/texture_settings.h"

#include <algorithm>

#include "engine/base/process_resets.h"

namespace engine {
namespace {

struct State {
  AnisotropicFiltering aniso = AnisotropicFiltering::Enable;
  // What desktop GPUs sample, and what Compress can encode.
  std::optional<TextureFormat> opaque = TextureFormat::DXT1;
  std::optional<TextureFormat> alpha = TextureFormat::DXT5;
  std::string platform = "Linux";
};

State& S() {
  static State s;
  return s;
}

// The minimum level that ForceEnable imposes, as phone engines do.
constexpr int kForcedMinimumAniso = 9;

[[maybe_unused]] const bool kReset = ProcessResets::Add("TextureSettings", &TextureSettings::Reset);

}  // namespace

const char* ToString(AnisotropicFiltering mode) {
  switch (mode) {
    case AnisotropicFiltering::Disable:
      return "Disable";
    case AnisotropicFiltering::Enable:
      return "Enable";
    case AnisotropicFiltering::ForceEnable:
      return "ForceEnable";
  }
  return "?";
}

AnisotropicFiltering TextureSettings::anisotropicFiltering() { return S().aniso; }
void TextureSettings::SetAnisotropicFiltering(AnisotropicFiltering mode) { S().aniso = mode; }

int TextureSettings::EffectiveAnisoLevel(int textureAnisoLevel) {
  // Clamped to 0..16 before the mode applies. Enable turns 0 into 1; ForceEnable turns 4 into 9,
  // keeps 12, and 20 ends as 16.
  const int level = std::clamp(textureAnisoLevel, 0, 16);
  switch (S().aniso) {
    case AnisotropicFiltering::Disable:
      return 1;
    case AnisotropicFiltering::Enable:
      return std::max(1, level);
    case AnisotropicFiltering::ForceEnable:
      return std::max(kForcedMinimumAniso, level);
  }
  return 1;
}

std::optional<TextureFormat> TextureSettings::compressedFormat(bool withAlpha) {
  return withAlpha ? S().alpha : S().opaque;
}

// Replaces both choices together; an empty one means that kind of texture has no compressed
// format.
void TextureSettings::SetCompressedFormats(std::optional<TextureFormat> opaque,
                                           std::optional<TextureFormat> withAlpha) {
  S().opaque = opaque;
  S().alpha = withAlpha;
}

// Returns a reference into the shared state, so a name held this way changes with SetPlatformName
// or Reset.
const std::string& TextureSettings::platformName() { return S().platform; }
void TextureSettings::SetPlatformName(std::string name) { S().platform = std::move(name); }

void TextureSettings::Reset() { S() = State{}; }

}  // namespace engine
