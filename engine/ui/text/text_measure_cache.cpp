/*
 * Keeps the font faces and recent text sizes that belong to the current resources folder. Face and
 * FindSize first compare that folder with the one last seen and drop what came from another.
 * RememberSize makes no such check, so it belongs after one of them in the same measurement.
 */
#include "engine/ui/text/text_measure_cache.h"

#include <typeindex>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr std::string_view kFontExtensions[] = {".ttf"};
// Indexed by FontFaceKind, so the order must follow the enum: Regular is 0, Bold is 1.
constexpr const char* kFacePaths[] = {"fonts/DejaVuSans", "fonts/DejaVuSans-Bold"};

bool SameStyle(const TextMeasureStyle& a, const TextMeasureStyle& b) {
  return a.fontSize == b.fontSize && a.face == b.face && a.wrapWidth == b.wrapWidth && a.richText == b.richText;
}

}  // namespace

ResourceFolder* TextMeasureCache::UseCurrentFolder() {
  ResourceFolder* folder = Resources::CurrentOrNull();
  if (folder == folder_ && (!folder || folder->root() == folderRoot_)) return folder;
  folder_ = folder;
  folderRoot_ = folder ? folder->root() : std::string();
  faces_ = {};
  errors_ = {};
  // Clearing only the flag keeps the slots' string storage for reuse.
  for (auto& r : remembered_) r.used = false;
  return folder;
}

const FontFace* TextMeasureCache::Face(FontFaceKind kind, std::string& error) {
  ResourceFolder* folder = UseCurrentFolder();
  const auto k = static_cast<std::size_t>(kind);
  // A kept error blocks another load, so layout asking every frame does not go back to the folder.
  if (!faces_[k] && errors_[k].empty()) {
    const std::string file = std::string(kFacePaths[k]) + ".ttf";
    if (!folder) {
      errors_[k] = file + ": no resources folder to load the font from";
      Log::Error("[Text] " + errors_[k]);
    } else {
      AnyAsset loaded = folder->LoadTyped(kFacePaths[k], kFontExtensions, typeid(FontFace), &FontFace::Parse);
      faces_[k] = std::static_pointer_cast<const FontFace>(std::move(loaded.object));
      if (loaded.missing) {
        errors_[k] = file + ": missing from the resources folder " + folder->root();
        Log::Error("[Text] " + errors_[k]);
      } else if (!faces_[k]) {
        errors_[k] = std::move(loaded.error);  // the folder has logged it
      }
    }
  }
  if (!faces_[k]) error = errors_[k];
  return faces_[k].get();
}

const TextSize* TextMeasureCache::FindSize(std::string_view text, const TextMeasureStyle& style) {
  UseCurrentFolder();
  for (const auto& r : remembered_)
    if (r.used && SameStyle(r.style, style) && r.text == text) return &r.size;
  return nullptr;
}

void TextMeasureCache::RememberSize(std::string_view text, const TextMeasureStyle& style, const TextSize& size) {
  // The slots form a ring: after slot 127 comes 0, so the 129th size overwrites the first, and a
  // pointer FindSize gave for that slot then shows the new size.
  Remembered& r = remembered_[nextSlot_];
  nextSlot_ = (nextSlot_ + 1) % kRemembered;
  r.text.assign(text);
  r.style = style;
  r.size = size;
  r.used = true;
}

}  // namespace engine
