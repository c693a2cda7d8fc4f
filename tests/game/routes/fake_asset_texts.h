#pragma once
// Serves asset texts from a map (a path missing from the map is a missing
// asset) and counts the reads of each path. Create it after the test's world:
// it stays the reader until the world's reset step puts the shipped one back,
// and what it serves outlives it until then.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/routes/baked_asset_text.h"

namespace kemu::test {

class FakeAssetTexts {
  struct Served {
    std::map<std::string, std::string> texts;
    std::map<std::string, int> reads;
  };

 public:
  FakeAssetTexts() {
    BakedAssetText::SetReader([served = served_](std::string_view path) -> std::optional<std::string> {
      ++served->reads[std::string(path)];
      const auto it = served->texts.find(std::string(path));
      if (it == served->texts.end()) return std::nullopt;
      return it->second;
    });
  }
  FakeAssetTexts(const FakeAssetTexts&) = delete;
  FakeAssetTexts& operator=(const FakeAssetTexts&) = delete;

 private:
  std::shared_ptr<Served> served_ = std::make_shared<Served>();

 public:
  std::map<std::string, std::string>& texts = served_->texts;
  std::map<std::string, int>& reads = served_->reads;
};

}  // namespace kemu::test
