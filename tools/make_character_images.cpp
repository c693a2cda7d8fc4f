// Draws the characters' images into resources/KeMuCharacters: for each host
// its face with open and with closed eyes (the face texture the blink swaps)
// and its dialogue portrait, and the guide Nubaro's portrait. Simple round
// faces from circles, ellipses and arcs, smoothed by sampling each pixel 4 x 4
// times; the same run always writes the same bytes.
//
//   kemu_make_character_images OUT_FOLDER

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

constexpr Rgb Hex(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
          static_cast<float>(v & 0xff) / 255.0f};
}

// Shapes are drawn in a unit square: x right, y down, both 0..1.
using Shape = std::function<bool(double x, double y)>;

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size * 4, 0.0f) {}

  // Paints `color` over what is there, as much as the shape covers each pixel.
  void Fill(const Shape& shape, Rgb color, float opacity = 1.0f) {
    constexpr int kSamples = 4;
    for (int py = 0; py < size_; ++py) {
      for (int px = 0; px < size_; ++px) {
        int inside = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            inside += shape((px + (sx + 0.5) / kSamples) / size_, (py + (sy + 0.5) / kSamples) / size_) ? 1 : 0;
          }
        }
        if (inside > 0) Blend(px, py, color, opacity * static_cast<float>(inside) / (kSamples * kSamples));
      }
    }
  }

  bool WritePng(const std::string& path) const {
    std::vector<std::uint8_t> bytes(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i], 0.0f, 1.0f) * 255.0f));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size_);
    image.height = static_cast<png_uint_32>(size_);
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    if (!ok) std::fprintf(stderr, "kemu_make_character_images: cannot write %s: %s\n", path.c_str(), image.message);
    return ok;
  }

 private:
  void Blend(int x, int y, Rgb c, float a) {
    float* p = &pixels_[(static_cast<std::size_t>(y) * size_ + x) * 4];
    const float keep = 1.0f - a;
    p[0] = c.r * a + p[0] * keep;
    p[1] = c.g * a + p[1] * keep;
    p[2] = c.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
  }

  int size_;
  std::vector<float> pixels_;  // RGBA 0..1, straight alpha over a clear start
};

Shape Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) { return std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) <= 1; };
}

Shape Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// A band `thickness` wide along an ellipse's arc from angle a0 to a1 (degrees,
// 0 to the right, 90 down).
Shape Arc(double cx, double cy, double rx, double ry, double a0, double a1, double thickness) {
  return [=](double x, double y) {
    double angle = std::atan2((y - cy) / ry, (x - cx) / rx) * 180.0 / std::numbers::pi;
    if (angle < a0) angle += 360;
    if (angle > a1) return false;
    const double r = std::hypot((x - cx) / rx, (y - cy) / ry);
    return std::fabs(r - 1) * std::min(rx, ry) <= thickness / 2;
  };
}

Shape Both(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && b(x, y); };
}

enum class Headwear { None, Bun, Bicorne, Goggles, Beret };

struct Character {
  std::string name;  // file stem: <name>_ojos_abiertos.png, ...
  Rgb skin, hair, eyes, cheeks, accent, background;
  Headwear headwear = Headwear::None;
  bool moustache = false;
  bool beard = false;
};

void DrawEyes(Canvas& c, const Character& who, bool open) {
  for (const double x : {0.39, 0.61}) {
    if (open) {
      c.Fill(Ellipse(x, 0.50, 0.055, 0.07), Hex(0xffffff));
      c.Fill(Ellipse(x, 0.515, 0.032, 0.042), who.eyes);
      c.Fill(Ellipse(x + 0.012, 0.50, 0.011, 0.011), Hex(0xffffff));
    } else {
      c.Fill(Arc(x, 0.48, 0.05, 0.04, 20, 160, 0.016), who.eyes);  // lids down, a gentle smile of an eye
    }
  }
}

void DrawHeadwear(Canvas& c, const Character& who) {
  switch (who.headwear) {
    case Headwear::Bun:
      c.Fill(Ellipse(0.5, 0.16, 0.11, 0.09), who.hair);
      c.Fill(Both(Ellipse(0.5, 0.42, 0.31, 0.30), Box(0, 0, 1, 0.36)), who.hair);
      c.Fill(Arc(0.5, 0.245, 0.1, 0.02, 0, 180, 0.02), who.accent);  // the ribbon round the bun
      break;
    case Headwear::Bicorne:
      c.Fill(Both(Ellipse(0.5, 0.30, 0.40, 0.16), Box(0, 0, 1, 0.32)), who.hair);
      c.Fill(Ellipse(0.5, 0.30, 0.07, 0.03), who.accent);      // the cockade
      c.Fill(Ellipse(0.64, 0.12, 0.05, 0.09), Hex(0xffffff));  // the plume
      break;
    case Headwear::Goggles:
      c.Fill(Both(Ellipse(0.5, 0.42, 0.31, 0.30), Box(0, 0, 1, 0.30)), who.hair);
      c.Fill(Box(0.2, 0.27, 0.8, 0.31), who.accent);
      for (const double x : {0.40, 0.60}) {
        c.Fill(Ellipse(x, 0.29, 0.075, 0.055), who.accent);
        c.Fill(Ellipse(x, 0.29, 0.052, 0.036), Hex(0xbfe9f2));
      }
      break;
    case Headwear::Beret:
      c.Fill(Ellipse(0.46, 0.22, 0.30, 0.11), who.accent);
      c.Fill(Ellipse(0.58, 0.12, 0.03, 0.03), who.accent);
      break;
    case Headwear::None:
      break;
  }
}

// The face fills the image: what the head's texture shows.
void DrawFace(Canvas& c, const Character& who, bool eyesOpen) {
  c.Fill(Ellipse(0.5, 0.55, 0.34, 0.36), who.skin);
  c.Fill(Ellipse(0.17, 0.56, 0.05, 0.08), who.skin);  // ears
  c.Fill(Ellipse(0.83, 0.56, 0.05, 0.08), who.skin);
  DrawHeadwear(c, who);
  if (who.beard) c.Fill(Both(Ellipse(0.5, 0.62, 0.33, 0.30), Box(0, 0.70, 1, 1)), who.hair);
  c.Fill(Ellipse(0.30, 0.64, 0.06, 0.035), who.cheeks, 0.7f);
  c.Fill(Ellipse(0.70, 0.64, 0.06, 0.035), who.cheeks, 0.7f);
  DrawEyes(c, who, eyesOpen);
  c.Fill(Ellipse(0.5, 0.60, 0.03, 0.025), who.cheeks);                // nose
  c.Fill(Arc(0.5, 0.66, 0.11, 0.07, 20, 160, 0.022), Hex(0x7a2e2e));  // smile
  if (who.moustache) {
    c.Fill(Ellipse(0.44, 0.675, 0.065, 0.025), who.hair);
    c.Fill(Ellipse(0.56, 0.675, 0.065, 0.025), who.hair);
  }
}

bool DrawPortrait(const Character& who, const std::string& folder) {
  Canvas portrait(128);
  portrait.Fill(Ellipse(0.5, 0.5, 0.5, 0.5), who.background);
  portrait.Fill(Both(Ellipse(0.5, 1.05, 0.38, 0.30), Ellipse(0.5, 0.5, 0.5, 0.5)), who.accent);  // shoulders
  DrawFace(portrait, who, true);
  return portrait.WritePng(folder + "/" + who.name + "_retrato.png");
}

bool DrawHost(const Character& who, const std::string& folder) {
  bool ok = DrawPortrait(who, folder);
  for (const bool open : {true, false}) {
    Canvas face(64);
    face.Fill(Box(0, 0, 1, 1), who.skin);  // a texture has no transparent corners
    DrawFace(face, who, open);
    ok = face.WritePng(folder + "/" + who.name + (open ? "_ojos_abiertos.png" : "_ojos_cerrados.png")) && ok;
  }
  return ok;
}

// Nubaro is a little cloud with a face.
bool DrawNubaro(const std::string& folder) {
  const Character nubaro{"nubaro",      Hex(0xf4fbff), Hex(0xffffff), Hex(0x1a3a4a),
                         Hex(0xf6a5b5), Hex(0x13adaa), Hex(0xbfeeed)};
  Canvas portrait(128);
  portrait.Fill(Ellipse(0.5, 0.5, 0.5, 0.5), nubaro.background);
  for (const auto& [x, y, r] :
       {std::tuple{0.30, 0.50, 0.20}, {0.50, 0.38, 0.24}, {0.70, 0.50, 0.20}, {0.40, 0.64, 0.20}, {0.60, 0.64, 0.20}}) {
    portrait.Fill(Ellipse(x, y, r, r), nubaro.skin);
  }
  portrait.Fill(Ellipse(0.5, 0.86, 0.24, 0.05), nubaro.accent, 0.35f);  // its shadow
  DrawEyes(portrait, nubaro, true);
  portrait.Fill(Ellipse(0.32, 0.60, 0.05, 0.03), nubaro.cheeks, 0.8f);
  portrait.Fill(Ellipse(0.68, 0.60, 0.05, 0.03), nubaro.cheeks, 0.8f);
  portrait.Fill(Arc(0.5, 0.60, 0.10, 0.07, 20, 160, 0.022), nubaro.accent);
  return portrait.WritePng(folder + "/nubaro_retrato.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kemu_make_character_images OUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const Character hosts[] = {
      // Doña Aurelia keeps the cathedral's bells: grey bun, orange scarf.
      {"aurelia", Hex(0xf2c9a5), Hex(0xb8b8c0), Hex(0x4a3020), Hex(0xe8918a), Hex(0xe65a14), Hex(0xfde2c8),
       Headwear::Bun},
      // Sargento Honorato guards the palace gate: bicorne and moustache.
      {"honorato", Hex(0xe0ac85), Hex(0x22252b), Hex(0x2b2f3a), Hex(0xe0857a), Hex(0xc8102e), Hex(0xd9e4f5),
       Headwear::Bicorne, true},
      // Doctora Coral studies the sea: diving goggles on her forehead.
      {"coral", Hex(0xb9825c), Hex(0x3b2418), Hex(0x2a1a10), Hex(0xd9735e), Hex(0xff7f6a), Hex(0xcdeff5),
       Headwear::Goggles},
      // Bruno plays the drum at the fort's open-air theatre: beret and beard.
      {"bruno", Hex(0xf0c29a), Hex(0x6b4226), Hex(0x3a2a1a), Hex(0xe59080), Hex(0x3a7d44), Hex(0xf3ecc8),
       Headwear::Beret, false, true},
  };
  bool ok = DrawNubaro(folder);
  for (const Character& host : hosts) ok = DrawHost(host, folder) && ok;
  return ok ? 0 : 1;
}
