#pragma once
// A test world whose resources folder is a temporary one holding the files
// of tests/data/documents (the fixture layout, its sheet and a 2 x 2 image)
// and the shipped fonts, so text measures as in the game; the screen at a
// chosen size; documents of the fixture on objects of their own.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <string>

#include "engine/scene/engine.h"
#include "engine/store/resources.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace engine::test {

class DocumentWorld {
 public:
  explicit DocumentWorld(int screenW = 1080, int screenH = 1920) : folder_(Filled(root_)) {
    Resources::Use(&folder_);
    engine().device().SetScreenSize(screenW, screenH);
  }
  ~DocumentWorld() { Resources::Use(&world_.engine().resources()); }
  DocumentWorld(const DocumentWorld&) = delete;
  DocumentWorld& operator=(const DocumentWorld&) = delete;

  static std::string FixtureFolder() { return std::string(KEMU_TEST_DATA_DIR) + "/documents"; }

  Engine& engine() { return world_.engine(); }
  kemu::test::TestWorld& world() { return world_; }
  ResourceFolder& folder() { return folder_; }
  // Adds a file to the resources folder ("ui/doc.css").
  void Write(const std::string& path, const std::string& text) { kemu::test::WriteFile(root_ / path, text); }

  // A document of `layout` styled by `sheet` on a new object, enabled at once.
  UIDocument* AddDocument(const std::string& layout = "fixture", const std::string& sheet = "fixture",
                          int sortingOrder = 0) {
    GameObject* o = engine().CreateObject("doc-" + layout + "-" + std::to_string(sortingOrder));
    o->SetActive(false);
    auto* d = o->AddComponent<UIDocument>();
    d->layoutPath = layout;
    if (!sheet.empty()) d->styleSheets = {sheet};
    d->sortingOrder = sortingOrder;
    o->SetActive(true);
    return d;
  }

  static VisualElement& Q(UIDocument* d, std::string_view name) {
    VisualElement* e = d->rootVisualElement() ? d->rootVisualElement()->Q(name) : nullptr;
    if (e == nullptr) throw std::runtime_error("no element " + std::string(name));
    return *e;
  }

 private:
  static std::string Filled(const kemu::test::TempFolder& root) {
    namespace fs = std::filesystem;
    fs::copy(FixtureFolder(), root.path());
    fs::create_directories(root / "fonts");
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      fs::copy_file(std::string(KEMU_SOURCE_DIR) + "/resources/fonts/" + font, root / ("fonts/" + std::string(font)));
    return root.path();
  }

  kemu::test::TestWorld world_;
  kemu::test::TempFolder root_;
  ResourceFolder folder_;
};

}  // namespace engine::test
