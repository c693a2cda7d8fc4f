/*
 * Reads typed fields from parsed JSON and turns the first problem into one error text naming the
 * file and field. ReadJsonAsset parses the file, runs the caller's function on an outermost reader
 * and returns the object only if no error was recorded. Object, Objects and Items create nested
 * readers that share that reader's error string, so a failure deep inside also stops the outer
 * levels. Readers hold references to the folder, file and JSON, all of which must outlive them.
 */
#include "engine/store/asset_reader.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "engine/base/log.h"

namespace engine {
namespace {

using nlohmann::json;

std::string Indexed(std::string_view field, std::size_t index) {
  return std::string(field) + "[" + std::to_string(index) + "]";
}

// A whole number in 32 bits, from any JSON number that holds one exactly.
bool ToInt(const json& value, int& out) {
  // Unsigned values are tested first because is_number_integer is true for them as well, and a
  // huge one would not fit the signed read below. 3000000000 is rejected here, being above
  // 2147483647.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (!value.is_number_float()) return false;
  const double v = value.get<double>();
  // 5.0 passes and 5.5 does not. The range is checked before the cast because converting a double
  // that does not fit an int is undefined.
  if (v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

AssetReader::AssetReader(ResourceFolder& folder, const TextAsset& file, const json& value)
    : folder_(folder), file_(file), value_(value), error_(&ownError_) {}

// Copying the parent's pointer, not its text, makes every level report to the outermost reader; a
// nested reader's own ownError_ stays unused.
AssetReader::AssetReader(const AssetReader& parent, const json& value, std::string prefix)
    : folder_(parent.folder_), file_(parent.file_), value_(value), prefix_(std::move(prefix)), error_(parent.error_) {}

std::string AssetReader::Where(std::string_view field) const {
  std::string full = prefix_ + std::string(field);
  // A nested prefix ends in a dot, so an empty field under "mesh.box." is reported as "mesh.box".
  if (!full.empty() && full.back() == '.') full.pop_back();
  return full.empty() ? file_.path : file_.path + ": field \"" + full + "\"";
}

bool AssetReader::Fail(std::string_view field, std::string_view what) {
  // Later failures are dropped, so the text names the first cause. The constant false lets callers
  // fail and return in one statement.
  if (error_->empty()) *error_ = Where(field) + ": " + std::string(what);
  return false;
}

void AssetReader::Warn(std::string_view field, std::string_view what) const {
  Log::Warning("[Assets] " + Where(field) + ": " + std::string(what));
}

// Unlike Field, this records no error when the value is not an object, and it still answers after
// an error.
bool AssetReader::Has(std::string_view field) const {
  if (!value_.is_object()) return false;
  const auto it = value_.find(field);
  return it != value_.end() && !it->is_null();
}

// A null result can mean an absent field or an error. Callers tell them apart by returning ok():
// true when the field was simply absent, false after a failure.
const json* AssetReader::Field(std::string_view field) {
  if (!ok()) return nullptr;
  if (!value_.is_object()) {
    Fail("", "expected a JSON object");
    return nullptr;
  }
  const auto it = value_.find(field);
  return it == value_.end() || it->is_null() ? nullptr : &*it;
}

bool AssetReader::FloatValue(std::string_view field, const json& value, float& out) {
  if (!value.is_number()) return Fail(field, "expected a number");
  const double v = value.get<double>();
  // A JSON number such as 1e39 is a valid double but above the float maximum of about 3.4e38, so
  // it is refused before the cast.
  if (std::fabs(v) > std::numeric_limits<float>::max()) return Fail(field, "the number is out of range");
  out = static_cast<float>(v);
  return true;
}

bool AssetReader::Number(std::string_view field, float& out) {
  const json* value = Field(field);
  return value == nullptr ? ok() : FloatValue(field, *value, out);
}

bool AssetReader::Double(std::string_view field, double& out) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_number()) return Fail(field, "expected a number");
  out = value->get<double>();
  return true;
}

bool AssetReader::Int(std::string_view field, int& out) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_number()) return Fail(field, "expected a whole number");
  if (!ToInt(*value, out)) return Fail(field, "expected a whole number within 32 bits");
  return true;
}

bool AssetReader::Bool(std::string_view field, bool& out) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_boolean()) return Fail(field, "expected true or false");
  out = value->get<bool>();
  return true;
}

bool AssetReader::String(std::string_view field, std::string& out) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_string()) return Fail(field, "expected a text");
  out = value->get<std::string>();
  return true;
}

bool AssetReader::Strings(std::string_view field, std::vector<std::string>& out) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_array()) return Fail(field, "expected a list of texts");
  // Items are collected aside so that a bad entry late in the list leaves the caller's vector
  // unchanged.
  std::vector<std::string> items;
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (!(*value)[i].is_string()) return Fail(Indexed(field, i), "expected a text");
    items.push_back((*value)[i].get<std::string>());
  }
  out = std::move(items);
  return true;
}

// Returns false for an absent field too, without an error, so that callers know the array was not
// filled. It writes as it goes and can stop halfway, which is why they pass a temporary array.
bool AssetReader::Floats(std::string_view field, std::span<float> out, std::string_view expected) {
  const json* value = Field(field);
  if (value == nullptr) return false;
  if (!value->is_array() || value->size() != out.size()) return Fail(field, expected);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!FloatValue(Indexed(field, i), (*value)[i], out[i])) return false;
  return true;
}

bool AssetReader::Vector3(std::string_view field, engine::Vector3& out) {
  float v[3];
  // ok() turns that false back into the usual result: true when the field is absent, false when it
  // is wrong.
  if (!Floats(field, v, "expected three numbers [x, y, z]")) return ok();
  out = {v[0], v[1], v[2]};
  return true;
}

bool AssetReader::Color(std::string_view field, engine::Color& out) {
  float v[4];
  if (!Floats(field, v, "expected four numbers [r, g, b, a] from 0 to 1")) return ok();
  // Components outside the range are clamped, not refused: 1.5 becomes 1.
  out = {Clamp01(v[0]), Clamp01(v[1]), Clamp01(v[2]), Clamp01(v[3])};
  return true;
}

bool AssetReader::Object(std::string_view field, const std::function<void(AssetReader&)>& read) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_object()) return Fail(field, "expected an object");
  // The nested prefix extends this one: field "box" read under "mesh." gives "mesh.box.".
  AssetReader nested(*this, *value, prefix_ + std::string(field) + ".");
  read(nested);
  return ok();
}

bool AssetReader::Objects(std::string_view field, const std::function<void(AssetReader&, std::size_t)>& read) {
  const json* value = Field(field);
  if (value == nullptr) return ok();
  if (!value->is_array()) return Fail(field, "expected a list of objects");
  // Testing ok() each round ends the loop once a callback has recorded an error, even if the
  // callback ignored it.
  for (std::size_t i = 0; i < value->size() && ok(); ++i) {
    // A null item is skipped but keeps its index, so a list of object, null, object calls back
    // with 0 and 2.
    if ((*value)[i].is_null()) continue;
    const std::string item = Indexed(field, i);
    if (!(*value)[i].is_object()) return Fail(item, "expected an object");
    AssetReader nested(*this, (*value)[i], prefix_ + item + ".");
    read(nested, i);
  }
  return ok();
}

bool AssetReader::Items(const std::function<void(AssetReader&, std::size_t)>& read) {
  if (!ok()) return false;
  if (!value_.is_array()) return Fail("", "expected a JSON list");
  for (std::size_t i = 0; i < value_.size() && ok(); ++i) {
    if (value_[i].is_null()) continue;
    // With an empty field name the prefix starts at the bracket, so errors read like "[2].key".
    const std::string item = Indexed("", i);
    if (!value_[i].is_object()) return Fail(item, "expected an object");
    AssetReader nested(*this, value_[i], prefix_ + item + ".");
    read(nested, i);
  }
  return ok();
}

std::string AssetReader::ReferencePath(std::string_view field, const json& value) {
  // An empty path counts as an error because an empty return value is how this method signals
  // failure to Resolve.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    Fail(field, "expected a resource path or null");
    return {};
  }
  return value.get<std::string>();
}

AnyAsset ReadJsonAsset(ResourceFolder& folder, const TextAsset& file,
                       const std::function<std::shared_ptr<const void>(AssetReader&)>& read) {
  std::string why;
  const std::optional<json> doc = TryParseJson(file, why);
  if (!doc) return {nullptr, file.path + ": not valid JSON (" + why + ")"};
  AssetReader reader(folder, file, *doc);
  std::shared_ptr<const void> object;
  try {
    object = read(reader);
  } catch (const std::exception& e) {  // a reader that reached past the field readers
    // Fail keeps an error that a field reader recorded earlier, so the exception text is used only
    // when it is the first problem.
    reader.Fail("", e.what());
  }
  // Since errors stick, the read function may ignore the result of every field call; a partly
  // filled object is discarded here.
  if (!reader.ok()) return {nullptr, reader.error()};
  return {std::move(object), {}};
}

}  // namespace engine
