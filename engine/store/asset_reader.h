#pragma once
// Typed assets read from JSON files of the resources folder. A type T is an
// asset type when a function
//
//   void ReadAsset(engine::AssetReader& reader, T& asset);
//
// is found for it (next to T, by argument-dependent lookup). It fills a
// default-constructed T from the file's fields, a short list of reader calls:
//
//   reader.String("buildingId", b.buildingId);
//   reader.Number("hostScale", b.hostScale);
//   reader.Reference("dialogue", b.dialogue);      // another asset, by path
//
// LoadAsset<T>(folder, "KeMuRoutes/Edificios/catedral") parses the file once
// per folder and hands out the same immutable object afterwards, also to the
// references of other assets that name it, so assets compare by identity.
// Missing fields keep their defaults; `null` is the same as missing. A bad
// file (not JSON, a value of the wrong type, a reference to nothing, a cycle
// of references) is an error that names the file and the field:
//
//   KeMuRoutes/Edificios/catedral.json: field "hostScale": expected a number
//
// logged once ("[Assets]") and returned, never thrown. Types whose files are
// not JSON (images) specialise AssetLoader<T> with a Load(folder, path) of
// their own, and the readers' references reach them the same way.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/store/resources.h"

namespace engine {

template <typename T>
struct AssetResult {
  std::shared_ptr<const T> asset;  // the shared object; null when missing or broken
  std::string error;               // names the file and the field; empty on success
  bool missing = false;            // nothing at the path: no file was read

  bool ok() const { return asset != nullptr; }
  static AssetResult From(AnyAsset any) {
    return {std::static_pointer_cast<const T>(std::move(any.object)), std::move(any.error), any.missing};
  }
};

template <typename T>
struct AssetLoader;

class AssetReader {
 public:
  // Reads `value` (the document of `file`); references resolve in `folder`.
  AssetReader(ResourceFolder& folder, const TextAsset& file, const nlohmann::json& value);
  AssetReader(const AssetReader&) = delete;
  AssetReader& operator=(const AssetReader&) = delete;

  ResourceFolder& folder() const { return folder_; }
  const TextAsset& file() const { return file_; }
  // The asset's name: its file stem.
  const std::string& name() const { return file_.name; }
  // The JSON this reader reads: the document, or the nested object it was made for.
  const nlohmann::json& value() const { return value_; }
  bool ok() const { return error_->empty(); }
  const std::string& error() const { return *error_; }

  // The field is there and not null.
  bool Has(std::string_view field) const;

  // Each reader leaves `out` as it is when the field is missing or null. A
  // value of another type or out of range records the error (the first one
  // counts) and returns false; once there is an error nothing more is read.
  bool Number(std::string_view field, float& out);
  bool Double(std::string_view field, double& out);
  bool Int(std::string_view field, int& out);  // a whole number within 32 bits
  bool Bool(std::string_view field, bool& out);
  bool String(std::string_view field, std::string& out);
  bool Strings(std::string_view field, std::vector<std::string>& out);
  bool Vector3(std::string_view field, engine::Vector3& out);  // [x, y, z]
  bool Color(std::string_view field, engine::Color& out);      // [r, g, b, a], each kept within 0..1

  // A resource path of another asset, loaded through the same folder (so the
  // same object as a direct load); a path that names nothing, or an asset
  // that does not load, is an error of this field. `null` is none.
  template <typename T>
  bool Reference(std::string_view field, std::shared_ptr<const T>& out);
  // A list of resource paths; a `null` entry stays in the list as none.
  template <typename T>
  bool References(std::string_view field, std::vector<std::shared_ptr<const T>>& out);
  // An object of name -> resource path, sorted by name.
  template <typename T>
  bool ReferenceMap(std::string_view field, std::vector<std::pair<std::string, std::shared_ptr<const T>>>& out);

  // A nested object, read by `read` with its own reader (errors name the
  // field as "mesh.box.size").
  bool Object(std::string_view field, const std::function<void(AssetReader&)>& read);
  // A list of objects ("children[2].name"); a null item is passed over.
  bool Objects(std::string_view field, const std::function<void(AssetReader&, std::size_t)>& read);
  // This reader's own value as a list of objects ("[2].key"), for files
  // whose document is a list.
  bool Items(const std::function<void(AssetReader&, std::size_t)>& read);

  // Records "<file>: field "<field>": <what>" unless an error is already
  // there; an empty field names the value this reader reads. Returns false.
  bool Fail(std::string_view field, std::string_view what);
  // Logs a warning in the same form; the asset still loads.
  void Warn(std::string_view field, std::string_view what) const;
  // "<file>: field "<field>"" (just "<file>" for the document itself).
  std::string Where(std::string_view field) const;

 private:
  AssetReader(const AssetReader& parent, const nlohmann::json& value, std::string prefix);

  // The field's value; nullptr when missing, null, or after an error.
  const nlohmann::json* Field(std::string_view field);
  bool FloatValue(std::string_view field, const nlohmann::json& value, float& out);
  // A list of exactly out.size() numbers; false when missing, null or wrong.
  bool Floats(std::string_view field, std::span<float> out, std::string_view expected);
  // The path a reference value holds; empty (and an error) when it is no path.
  std::string ReferencePath(std::string_view field, const nlohmann::json& value);
  template <typename T>
  bool Resolve(std::string_view field, const nlohmann::json& value, std::shared_ptr<const T>& out);

  ResourceFolder& folder_;
  const TextAsset& file_;
  const nlohmann::json& value_;
  std::string prefix_;  // of nested readers: "children[0].mesh."
  std::string ownError_;
  std::string* error_;  // the outermost reader's, shared by the nested ones
};

// Parses `file` as JSON and hands its reader to `read`; the error, when any,
// names the file. Exceptions of `read` become errors too.
AnyAsset ReadJsonAsset(ResourceFolder& folder, const TextAsset& file,
                       const std::function<std::shared_ptr<const void>(AssetReader&)>& read);

// JSON asset types (those with a ReadAsset), loaded with the text extensions.
template <typename T>
struct AssetLoader {
  static AssetResult<T> Load(ResourceFolder& folder, std::string_view path) {
    return AssetResult<T>::From(folder.LoadTyped(path, kTextAssetExtensions, typeid(T), &ParseAny));
  }
  static AssetResult<T> Load(ResourceFolder& folder, const TextAssetPtr& file) {
    return AssetResult<T>::From(folder.LoadTyped(file, typeid(T), &ParseAny));
  }
  static AnyAsset ParseAny(ResourceFolder& folder, const TextAsset& file) {
    return ReadJsonAsset(folder, file, [](AssetReader& reader) -> std::shared_ptr<const void> {
      auto asset = std::make_shared<T>();
      ReadAsset(reader, *asset);
      return asset;
    });
  }
};

// The asset of type T at `path` (without extension), shared per folder.
template <typename T>
AssetResult<T> LoadAsset(ResourceFolder& folder, std::string_view path) {
  return AssetLoader<T>::Load(folder, path);
}

// The same in the engine's current resource folder.
template <typename T>
AssetResult<T> LoadAsset(std::string_view path) {
  ResourceFolder* folder = Resources::Current();
  if (folder == nullptr) return {nullptr, "no resource folder is installed", true};
  return LoadAsset<T>(*folder, path);
}

// Every asset of type T in `directory` and below, in LoadAll's order; the
// files that do not load are left out (each error is logged).
template <typename T>
std::vector<std::shared_ptr<const T>> LoadAllAssets(ResourceFolder& folder, std::string_view directory) {
  std::vector<std::shared_ptr<const T>> assets;
  for (const TextAssetPtr& file : folder.LoadAll(directory))
    if (AssetResult<T> loaded = AssetLoader<T>::Load(folder, file); loaded.ok()) assets.push_back(loaded.asset);
  return assets;
}

// A fresh object from `file`, outside the cache (its references still load
// through `folder`): for fuzzing and tools that read a text of their own.
template <typename T>
AssetResult<T> ParseAsset(ResourceFolder& folder, const TextAsset& file) {
  return AssetResult<T>::From(AssetLoader<T>::ParseAny(folder, file));
}

template <typename T>
bool AssetReader::Resolve(std::string_view field, const nlohmann::json& value, std::shared_ptr<const T>& out) {
  if (value.is_null()) {
    out = nullptr;
    return true;
  }
  const std::string path = ReferencePath(field, value);
  if (path.empty()) return false;
  AssetResult<T> loaded = AssetLoader<T>::Load(folder_, path);
  if (!loaded.ok()) return Fail(field, loaded.error);
  out = std::move(loaded.asset);
  return true;
}

template <typename T>
bool AssetReader::Reference(std::string_view field, std::shared_ptr<const T>& out) {
  const nlohmann::json* value = Field(field);
  return value == nullptr ? ok() : Resolve(field, *value, out);
}

template <typename T>
bool AssetReader::References(std::string_view field, std::vector<std::shared_ptr<const T>>& out) {
  const nlohmann::json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_array()) return Fail(field, "expected a list of resource paths");
  std::vector<std::shared_ptr<const T>> items(value->size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!Resolve(std::string(field) + "[" + std::to_string(i) + "]", (*value)[i], items[i])) return false;
  out = std::move(items);
  return true;
}

template <typename T>
bool AssetReader::ReferenceMap(std::string_view field,
                               std::vector<std::pair<std::string, std::shared_ptr<const T>>>& out) {
  const nlohmann::json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_object()) return Fail(field, "expected an object of names and resource paths");
  std::vector<std::pair<std::string, std::shared_ptr<const T>>> items;
  for (const auto& [name, item] : value->items()) {
    items.emplace_back(name, nullptr);
    if (!Resolve(std::string(field) + "." + name, item, items.back().second)) return false;
  }
  out = std::move(items);
  return true;
}

}  // namespace engine
