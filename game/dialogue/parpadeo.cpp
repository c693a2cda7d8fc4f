/*
 * Swaps a face material between an open-eyes and a closed-eyes texture on a countdown. Awake picks
 * the renderer, material and textures and sets listo, without which Update does nothing. Each
 * Update asks Talking whether to blink, then runs timer down and flips cerrado, which records the
 * texture now showing. Show is the one place that writes to the material.
 */
#include "game/core/one_per_object.h"
#include "game/dialogue/parpadeo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

namespace kemu {
namespace {

using engine::Material;

std::string Lower(std::string_view s) {
  std::string out(s);
  // Taken as unsigned char because tolower is undefined for negative values, which a plain char
  // can hold for accented letters.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool IsFaceName(const std::string& objectName) {
  static constexpr std::array<std::string_view, 4> kNames = {"cabeza", "caca", "cara", "head"};
  const std::string lower = Lower(objectName);
  // The whole name must match: "Cara" is a face, "cara_01" is not.
  return std::find(kNames.begin(), kNames.end(), lower) != kNames.end();
}

// What a face material shows: the lit pipeline's base map when it has one
// set, else the classic main texture.
std::shared_ptr<engine::Texture2D> MainTextureOf(const Material& m) {
  if (auto base = m.GetTexture(Material::kBaseMap)) return base;
  return m.mainTexture();
}

bool ShowsEyes(const engine::Renderer& r) {
  const auto m = r.sharedMaterial();
  const auto texture = m ? MainTextureOf(*m) : nullptr;
  return texture && Lower(texture->name()).find("ojos") != std::string::npos;
}

}  // namespace

engine::Renderer* Parpadeo::FindFaceRenderer(const engine::GameObject& root) {
  engine::Renderer* firstFace = nullptr;
  for (engine::Renderer* r : root.GetComponentsInChildren<engine::Renderer>(true)) {
    if (!IsFaceName(r->gameObject().name())) continue;
    // A face showing eyes ends the search at once; the first face found is only the fallback.
    if (ShowsEyes(*r)) return r;
    if (!firstFace) firstFace = r;
  }
  return firstFace;
}

void Parpadeo::Awake() {
  if (!FirstOfKindOnObject(*this, "Parpadeo")) return;
  if (!SetUp()) SetEnabled(false);
}

void Parpadeo::Fail(const char* note) { engine::Log::Warning("[Parpadeo] " + gameObject().name() + note); }

bool Parpadeo::SetUp() {
  if (!faceRenderer) faceRenderer = FindFaceRenderer(gameObject());
  engine::Renderer* face = faceRenderer.get();
  if (!face) {
    Fail(": no se encontro la malla de la cara.");
    return false;
  }
  // An index outside the renderer's slots falls back to slot 0.
  if (materialIndex < 0 || static_cast<std::size_t>(materialIndex) >= face->materialCount()) materialIndex = 0;
  // Must come before the slot is read below: otherwise mat would be the shared material, and Show
  // would change the eyes of everything using it.
  face->MaterialAt(static_cast<std::size_t>(materialIndex));  // makes this renderer's own copy of the slot
  mat = face->sharedMaterials()[static_cast<std::size_t>(materialIndex)];
  if (!ojosAbiertos) ojosAbiertos = MainTextureOf(*mat);
  if (!ojosCerrados || !ojosAbiertos) {
    Fail(": faltan las texturas de ojos abiertos/cerrados.");
    return false;
  }
  if (!animator) animator = gameObject().GetComponentInParent<engine::Animator>();
  const engine::Animator* a = animator.get();
  // Looked up once, here. Without an animator or this parameter Talking answers true, so the
  // character blinks all the time.
  tieneParametro = a && a->HasParameter(isTalkingParam, engine::AnimatorParameterType::Bool);
  Show(ojosAbiertos);
  listo = true;
  return true;
}

void Parpadeo::Show(const std::shared_ptr<engine::Texture2D>& texture) {
  if (!mat || !texture) return;
  // SetTexture refuses a slot the material's shader lacks.
  mat->SetTexture(Material::kBaseMap, texture);
  mat->SetTexture(Material::kMainTexture, texture);
}

bool Parpadeo::Talking() const {
  const engine::Animator* a = animator.get();
  if (soloAlHablar && a && tieneParametro) return a->GetBool(isTalkingParam);
  return true;
}

void Parpadeo::OnEnable() {
  // Clearing eraHablando makes the next talking Update start over from primerParpadeo.
  eraHablando = cerrado = false;
  if (listo) Show(ojosAbiertos);
}

void Parpadeo::Update() {
  if (!listo) return;
  if (!Talking()) {
    if (cerrado || eraHablando) Show(ojosAbiertos);
    cerrado = eraHablando = false;
    return;
  }
  if (!eraHablando) {
    timer = primerParpadeo;
    eraHablando = true;
  }
  timer -= static_cast<float>(engine::Time::unscaledDeltaTime());
  if (timer > 0) return;
  if (cerrado) {
    Show(ojosAbiertos);
    cerrado = false;
    // With the default of 3 the next blink comes after 1.5 to 4.5 seconds. The timer is set anew,
    // not added to, so a long frame gives one swap and no burst of overdue ones.
    timer = gameObject().engine().random().Range(0.5f * frecuenciaPromedio, 1.5f * frecuenciaPromedio);
  } else {
    Show(ojosCerrados);
    cerrado = true;
    timer = duracionParpadeo;
  }
}

// The instance belongs to the renderer's slot, which frees it with the
// renderer; the face keeps showing it.
void Parpadeo::OnDestroy() { mat.reset(); }

}  // namespace kemu
