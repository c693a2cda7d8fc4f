#pragma once
// A test world whose resources folder is tests/data/documents (the fixture
// layout, its sheet and a 2 x 2 image), with the screen at a chosen size and
// one object carrying a UIDocument of the fixture.

#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <string>

#include "engine/scene/engine.h"
#include "engine/store/resources.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "tests/support/test_world.h"

namespace engine::test {

class DocumentWorld {
 public:
  explicit DocumentWorld(int screenW = 1080, int screenH = 1920, std::string root = FixtureFolder())
      : folder_(std::move(root)) {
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
  kemu::test::TestWorld world_;
  ResourceFolder folder_;
};

}  // namespace engine::test
