/*
 * Works out icon shapes per pixel from signed distances. Each coverage function turns the distance
 * to an edge or centre line into a value that falls from 1 to 0 across one pixel, and Icono hands
 * that function to the texture builder. Values are not limited here: deep inside a shape they
 * exceed 1, and outside they go negative. Strokes are joined by taking the largest coverage or the
 * smallest distance, so crossings do not add up.
 */
#include "game/ui/kemu_language_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/base/math.h"
#include "game/ui/kemu_ui_sprites.h"

namespace kemu {
namespace {

constexpr float kCirculoRadio = 63;
constexpr float kGloboCentro = 64;
constexpr float kGloboRadio = 56;
constexpr float kGloboTrazo = 3.5f;          // half the stroke width
constexpr float kParalelo = 0.52f;           // height of the parallels, in radii
constexpr float kMeridianoAncho = 0.48f;     // half-width of the elliptic meridian, in radii
constexpr float kPalomitaTrazo = 4;          // half the stroke width
constexpr float kSinLongitud = 0.0001f;      // below this a gradient or radius counts as none

float CirculoCoverage(float x, float y) {
  const float c = static_cast<float>(KemuLanguageIcons::CirculoSize) * 0.5f;
  return kCirculoRadio - std::hypot(x - c, y - c) + 0.5f;
}

// A stroke of half-width h centred where `distance` is 0.
float Trazo(float halfWidth, float distance) { return halfWidth - distance + 0.5f; }

// Distance from a pixel to the outline g = 1 of the elliptic meridian, by the
// first-order estimate |g - 1| / |grad g|.
float DistanciaAlMeridiano(float x, float y, float g) {
  // On the x axis the estimate is exact: with a = 26.88 and x = 29.88, |g - 1| is 3 / 26.88 and
  // the gradient 1 / 26.88, giving 3 pixels. The caller must pass g above 0, since both terms
  // divide by it.
  const float a = kMeridianoAncho * kGloboRadio;
  const float gx = x / (a * a * g);
  const float gy = y / (kGloboRadio * kGloboRadio * g);
  const float largo = std::hypot(gx, gy);
  // 99 is far beyond the stroke, so a vanishing gradient paints nothing instead of dividing by
  // almost zero.
  return largo <= kSinLongitud ? 99.0f : std::abs(g - 1) / largo;
}

float GloboCoverage(float px, float py) {
  const float x = px - kGloboCentro;
  const float y = py - kGloboCentro;
  const float d = std::hypot(x, y);
  const float anillo = std::max(0.0f, Trazo(kGloboTrazo, std::abs(d - kGloboRadio)));
  // Outside the radius just the ring counts; the straight lines would otherwise run on to the
  // texture's border.
  if (d >= kGloboRadio) return anillo;
  float f = std::max({anillo, Trazo(kGloboTrazo, std::abs(y)),
                      Trazo(kGloboTrazo, std::abs(std::abs(y) - kParalelo * kGloboRadio)),
                      Trazo(kGloboTrazo, std::abs(x))});
  const float a = kMeridianoAncho * kGloboRadio;
  const float g = std::sqrt((y / kGloboRadio) * (y / kGloboRadio) + (x / a) * (x / a));
  // At the centre g is 0 and would divide by zero; the equator and central meridian already cover
  // that point.
  if (g > kSinLongitud) f = std::max(f, Trazo(kGloboTrazo, DistanciaAlMeridiano(x, y, g)));
  return f;
}

float DistanciaASegmento(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b) {
  const engine::Vector2 ab = b - a;
  // Clamping t keeps the nearest point on the segment, which rounds the stroke's ends. From (12,
  // 20) to the segment (12, 34)-(26, 20), t = 196 / 392 = 0.5, so the nearest point is (19, 27).
  // The ends must differ, or the divisor is 0.
  const float t = engine::Clamp01(engine::Vector2::Dot(p - a, ab) / engine::Vector2::Dot(ab, ab));
  return engine::Vector2::Distance(p, a + ab * t);
}

float PalomitaCoverage(float x, float y) {
  const engine::Vector2 p{x, y};
  const float d = std::min(DistanciaASegmento(p, {12, 34}, {26, 20}), DistanciaASegmento(p, {26, 20}, {52, 48}));
  return Trazo(kPalomitaTrazo, d);
}

std::shared_ptr<engine::Sprite> Icono(int size, const char* name, float (*coverage)(float, float)) {
  return engine::Sprite::Whole(
      KemuUISprites::CoverageTexture(size, name, coverage, KemuUISprites::AlphaRounding::HalfToEven));
}

}  // namespace

std::shared_ptr<engine::Sprite> KemuLanguageIcons::Circulo() {
  static const std::shared_ptr<engine::Sprite> cached = Icono(CirculoSize, "KemuLang_Circulo", CirculoCoverage);
  return cached;
}

std::shared_ptr<engine::Sprite> KemuLanguageIcons::Globo() {
  static const std::shared_ptr<engine::Sprite> cached = Icono(GloboSize, "KemuLang_Globo", GloboCoverage);
  return cached;
}

std::shared_ptr<engine::Sprite> KemuLanguageIcons::Palomita() {
  static const std::shared_ptr<engine::Sprite> cached = Icono(PalomitaSize, "KemuLang_Palomita", PalomitaCoverage);
  return cached;
}

}  // namespace kemu
