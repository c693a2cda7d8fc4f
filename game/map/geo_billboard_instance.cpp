#include "game/map/geo_billboard_instance.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace kemu {
namespace {

// Float steps of a frame's time may fall a hair short of the full duration.
constexpr double kHolgura = 1e-9;
constexpr float kEscalaMinima = 0.0001f;

}  // namespace

void GeoBillboardInstance::PlaceAt(engine::Vector3 spot) {
  // A billboard caught mid-retraction stands again at the size it had before.
  if (!retrayendo) escalaBase_ = transform().localScale();
  hasTarget = true;
  retrayendo = false;
  factor_ = 1;
  transcurrido_ = 0;
  transform().SetLocalScale(escalaBase_);
  transform().SetPosition(spot);
  gameObject().SetActive(true);
}

void GeoBillboardInstance::Retraer() {
  if (!hasTarget || retrayendo) return;
  retrayendo = true;
  transcurrido_ = 0;
}

void GeoBillboardInstance::LateUpdate() {
  if (!hasTarget) return;
  if (!retrayendo) {
    transcurrido_ = 0;
    return;
  }
  transcurrido_ += engine::Time::unscaledDeltaTime();
  if (transcurrido_ >= kDuracionRetraccion - kHolgura) {
    TerminarRetraccion();
    return;
  }
  factor_ = static_cast<float>(1.0 - transcurrido_ / kDuracionRetraccion);
  transform().SetLocalScale(escalaBase_ * std::max(engine::SmoothStep01(factor_), kEscalaMinima));
}

void GeoBillboardInstance::TerminarRetraccion() {
  retrayendo = false;
  hasTarget = false;
  factor_ = 1;
  transcurrido_ = 0;
  transform().SetLocalScale(escalaBase_);  // an idle billboard keeps its standing size for the next placing
  gameObject().SetActive(false);
}

}  // namespace kemu
