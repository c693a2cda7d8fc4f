#pragma once
// Serves asset texts from a map while alive (a path missing from the map is a
// missing asset) and counts the reads of each path.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/routes/baked_asset_text.h"

namespace kemu::test {

class FakeAssetTexts {
 public:
  FakeAssetTexts() {
    previous_ = BakedAssetText::SetReader([this](std::string_view path) -> std::optional<std::string> {
      ++reads[std::string(path)];
      const auto it = texts.find(std::string(path));
      if (it == texts.end()) return std::nullopt;
      return it->second;
    });
  }
  ~FakeAssetTexts() { BakedAssetText::SetReader(std::move(previous_)); }
  FakeAssetTexts(const FakeAssetTexts&) = delete;
  FakeAssetTexts& operator=(const FakeAssetTexts&) = delete;

  std::map<std::string, std::string> texts;
  std::map<std::string, int> reads;

 private:
  AssetTextReader previous_;
};

}  // namespace kemu::test
