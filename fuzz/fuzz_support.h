#pragma once
// What every fuzz target shares: the input as text, and a check that stops the
// run, as a crash libFuzzer records with its input, when a parser breaks a
// promise its callers rely on (not merely when it crashes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store/asset_reader.h"

namespace fuzzing {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts with `promise` on standard error when `kept` is false.
void Require(bool kept, const char* promise);

// The shipped resources folder, where the references of a fuzzed asset
// resolve (what they name is loaded once and stays for the whole run).
engine::ResourceFolder& ShippedResources();

// The input read as the typed asset of type T from the file `path`
// ("KeMuDialogues/fuzz.json"), outside the cache, with the facility's promise
// checked: an asset, or an error that begins with the file's path.
template <typename T>
engine::AssetResult<T> ParseAsAsset(std::string_view path, const std::uint8_t* data, std::size_t size) {
  const std::string file(path);
  const std::string stem = file.substr(file.rfind('/') + 1, file.rfind('.') - file.rfind('/') - 1);
  const engine::TextAsset asset{stem, file, std::string(AsText(data, size))};
  engine::AssetResult<T> result = engine::ParseAsset<T>(ShippedResources(), asset);
  Require(result.ok() == result.error.empty(), "an asset is read or says why not");
  Require(result.ok() || result.error.rfind(file + ":", 0) == 0, "an asset's error begins with its file");
  return result;
}

}  // namespace fuzzing
