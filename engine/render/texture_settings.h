#pragma once
// Process-wide texture facts and switches: the engine's global anisotropic
// filtering mode and what the device's GPU can compress to. Tests and the
// platform backend set them; Reset() puts the defaults back.

#include <optional>
#include <string>

#include "engine/render/texture_format.h"

namespace engine {

// Disable 0: never anisotropic; Enable 1: per texture (anisoLevel);
// ForceEnable 2: every texture at least the forced minimum.
enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };

const char* ToString(AnisotropicFiltering mode);

class TextureSettings {
 public:
  static AnisotropicFiltering anisotropicFiltering();
  static void SetAnisotropicFiltering(AnisotropicFiltering mode);

  // The anisotropic level a texture is sampled with under the global mode.
  static int EffectiveAnisoLevel(int textureAnisoLevel);

  // The GPU format in-place compression produces for an opaque or an alpha
  // texture; none when the device cannot compress textures.
  static std::optional<TextureFormat> compressedFormat(bool withAlpha);
  static void SetCompressedFormats(std::optional<TextureFormat> opaque, std::optional<TextureFormat> withAlpha);

  // The platform's name, as logs show it.
  static const std::string& platformName();
  static void SetPlatformName(std::string name);

  // Defaults: Enable, DXT1 / DXT5, "Linux".
  static void Reset();
};

}  // namespace engine
