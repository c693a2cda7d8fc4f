#pragma once
// What text measurement keeps for one engine: the two faces of its resources
// folder, opened once and held so an asset sweep does not close them, and
// the sizes of the texts measured lately, so layout that asks again every
// frame for the same text neither measures nor allocates.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/engine.h"
#include "engine/ui/text/font_face.h"
#include "engine/ui/text/text_measure.h"

namespace engine {

class TextMeasureCache : public EngineModuleState {
 public:
  TextMeasureCache() = default;
  explicit TextMeasureCache(Engine&) {}

  // The face of `kind` from the current resources folder, or nullptr with
  // `error` naming the font file. A face that failed is not tried again
  // until the resources folder changes.
  const FontFace* Face(FontFaceKind kind, std::string& error);

  // A size remembered for the same text and style in the current resources
  // folder, or nullptr.
  const TextSize* FindSize(std::string_view text, const TextMeasureStyle& style);
  void RememberSize(std::string_view text, const TextMeasureStyle& style, const TextSize& size);
  // A measurement whose storage is kept from call to call.
  TextMeasurement& scratch() { return scratch_; }

 private:
  struct Remembered {
    std::string text;
    TextMeasureStyle style;
    TextSize size;
    bool used = false;
  };
  static constexpr std::size_t kRemembered = 128;

  // Forgets faces and sizes when the current folder is another one than last time.
  ResourceFolder* UseCurrentFolder();

  const ResourceFolder* folder_ = nullptr;
  std::string folderRoot_;  // a folder made where a gone one was is still another
  std::array<std::shared_ptr<const FontFace>, 2> faces_;
  std::array<std::string, 2> errors_;
  std::array<Remembered, kRemembered> remembered_;
  std::size_t nextSlot_ = 0;
  TextMeasurement scratch_;
};

}  // namespace engine
