/*
 * Keeps typed preferences in a sorted in-memory map and carries them to and from one JSON file.
 * The constructor loads the file once; after that, setters and deletes change only the map and
 * mark it dirty, getters read the map, and Save() turns the whole map back into text. DecodeRecord
 * and the record building in Save() mirror each other and must change together, or saved files
 * stop loading. The static Prefs calls forward to the store installed in a slot, so game code
 * needs no reference to one.
 */
#include "engine/store/preference_store.h"

#include "engine/base/log.h"
#include "engine/base/text_excerpt.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace engine {
namespace {

using Json = nlohmann::json;

// The file: {"format": 1, "values": {"key": {"int": 5}, "k": {"float": 0.5},
// "s": {"string": "text"}}}. Each value carries its type, so an integer 1 and
// a float 1.0 come back as what they were. JSON has no NaN or infinities, so
// those floats are written as the strings "NaN", "Infinity" and "-Infinity".
constexpr int kFormat = 1;

// Widening a float to double is exact, so 0.1f is written as 0.10000000149011612 and comes back as
// the identical float. The three names must match the ones DecodeFloat compares with.
Json EncodeFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(value);
}

std::optional<float> DecodeFloat(const Json& json) {
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<float>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  // An integer literal passes too, so {"float": 1} loads as 1.0.
  if (!json.is_number()) return std::nullopt;
  const double value = json.get<double>();
  // Compared as a double before narrowing, because converting a value outside float's range is
  // undefined. 1e39 is refused here, since float ends near 3.4e38.
  if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<std::int32_t> DecodeInt(const Json& json) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // The parser stores non-negative integers as unsigned, so 5 takes this branch and -5 the one
  // below. Unsigned must be tested first: read as int64, 18446744073709551615 would become -1 and
  // pass the range check.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(kMax)) return std::nullopt;
    return static_cast<std::int32_t>(value);
  }
  // A number written with a fraction, such as 5.0, is a float to the parser and is refused, not
  // rounded.
  if (!json.is_number_integer()) return std::nullopt;
  const auto value = json.get<std::int64_t>();
  if (value < kMin || value > kMax) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Spells the variant out because PreferenceStore::Value is private; the two must stay the same
// type. An unknown type name and a value that does not fit its type both give nullopt, which makes
// Load() reject the file.
std::optional<std::variant<std::int32_t, float, std::string>> DecodeRecord(const std::string& type, const Json& json) {
  if (type == "int") {
    if (auto value = DecodeInt(json)) return *value;
  } else if (type == "float") {
    if (auto value = DecodeFloat(json)) return *value;
  } else if (type == "string" && json.is_string()) {
    return json.get<std::string>();
  }
  return std::nullopt;
}

// A template over the map because its value type is private to the store. T must be exactly one of
// the variant's alternatives, or get_if does not compile.
template <class T, class Values>
T GetAs(const Values& values, std::string_view key, T defaultValue) {
  const auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const T* value = std::get_if<T>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

}  // namespace

PreferenceStore::PreferenceStore(const DataFolder& folder, PreferenceStoreOptions options)
    : folder_(folder), options_(std::move(options)) {
  Load();
}

// Loading is all or nothing: a failed check ends in KeepCorruptFile, which also drops the entries
// read before it.
void PreferenceStore::Load() {
  values_.clear();
  dirty_ = false;
  if (!folder_.Exists(options_.fileName)) return;  // first run
  const std::optional<std::string> text = folder_.ReadText(options_.fileName);
  if (!text) return KeepCorruptFile("it could not be read");
  // With exceptions off, a syntax error comes back as a discarded value, so that is tested before
  // doc is used.
  Json doc = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return KeepCorruptFile("it is not complete JSON; it may have been cut short");
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
    return KeepCorruptFile("it has no \"values\" object");
  const auto format = doc.find("format");
  // The type is tested before get, which throws on a string. Reading 64 bits keeps 4294967297 from
  // being cut down to 1 and accepted.
  if (format == doc.end() || !format->is_number_integer() || format->get<std::int64_t>() != kFormat)
    return KeepCorruptFile("its format is not " + std::to_string(kFormat));
  for (const auto& [key, record] : doc["values"].items()) {
    // Exactly one member is required, so begin() is the type name with its value, and a record
    // naming two types is refused.
    if (!record.is_object() || record.size() != 1) return KeepCorruptFile("the value of '" + key + "' is malformed");
    std::optional<Value> value = DecodeRecord(record.begin().key(), record.begin().value());
    if (!value) return KeepCorruptFile("the value of '" + key + "' is malformed");
    values_.emplace(key, std::move(*value));
  }
}

void PreferenceStore::KeepCorruptFile(const std::string& why) {
  values_.clear();
  const std::string path = folder_.path() + "/" + options_.fileName;
  const std::string aside = folder_.MoveAside(options_.fileName, ".corrupt");
  // An empty name means the move failed and the bad file still sits where the next writing Save()
  // will replace it, so this warning asks for a copy now.
  if (aside.empty()) {
    Log::Warning("[Prefs] The preference file '" + path + "' is unusable (" + why +
                 ") and could not be moved aside; preferences start empty and the file is replaced at "
                 "the next save. Copy it elsewhere now to keep it.");
    return;
  }
  Log::Warning("[Prefs] The preference file '" + path + "' is unusable (" + why + "); it was kept as '" + aside +
               "' and preferences start empty (settings are back to their defaults). "
               "Inspect or delete that copy.");
}

// The typed setters all end here. An equal value leaves dirty_ alone, which spares a file write.
// The variant compares the held type first, so int 1 over float 1.0 is a change; NaN equals
// nothing, so setting it again marks the store dirty.
void PreferenceStore::Set(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }

// The warning does not stop the write. Memory keeps the bytes as given and Save() does the
// replacing, so GetString returns the original until the file is loaded again.
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(value)) {
    Log::Warning("[Prefs] The text stored under '" + std::string(key) +
                 "' is not valid UTF-8; it is saved with replacement characters. Store text as UTF-8.");
  }
  Set(key, std::string(value));
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return GetAs<std::int32_t>(values_, key, defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return GetAs<float>(values_, key, defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return GetAs<std::string>(values_, key, std::string(defaultValue));
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Removing an absent key leaves dirty_ alone, so it causes no write; DeleteAll() on an empty store
// behaves the same.
void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool PreferenceStore::Save() {
  if (!dirty_) return true;
  // One value per line keeps the file readable by hand and in diffs.
  std::string text = "{\"format\": " + std::to_string(kFormat) + ", \"values\": {";
  // Goes before each record: first a bare newline, then a comma and newline, so no comma follows
  // the last one. Ints 5 and 7 under a and b give "a": {"int":5}, and then "b": {"int":7} on the
  // next line.
  const char* separator = "\n";
  for (const auto& [key, value] : values_) {
    Json record;
    // The variant holds one alternative, so one of these three tests matches. The double braces
    // build a one-member object; single braces would build a two-element array.
    if (const auto* i = std::get_if<std::int32_t>(&value)) record = {{"int", *i}};
    if (const auto* f = std::get_if<float>(&value)) record = {{"float", EncodeFloat(*f)}};
    if (const auto* s = std::get_if<std::string>(&value)) record = {{"string", *s}};
    // The replace handler is needed because dump throws on invalid UTF-8 by default, and both keys
    // and strings may hold it.
    text += separator + Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " +
            record.dump(-1, ' ', false, Json::error_handler_t::replace);
    separator = ",\n";
  }
  text += "\n}}\n";
  // dirty_ stays set on failure, so the next Save() tries again instead of answering true.
  if (!folder_.WriteAtomic(options_.fileName, text)) {
    Log::Error("[Prefs] Preferences could not be saved to '" + folder_.path() + "/" + options_.fileName +
               "'; they stay in memory and are lost when the game ends unless a later save succeeds.");
    return false;
  }
  dirty_ = false;
  return true;
}

namespace {

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialized.
ServiceSlot<PreferenceStore>& Slot() {
  static ServiceSlot<PreferenceStore> slot(
      "[Prefs] No preference store is installed: preferences read as their defaults and changes are "
      "dropped. Create the engine before using preferences.");
  return slot;
}

}  // namespace

void Prefs::Use(PreferenceStore* store) { Slot().Use(store); }
PreferenceStore* Prefs::Current() { return Slot().Get(); }

// Like the other forwarding calls, this asks for the current store each time, so a store installed
// later is picked up.
void Prefs::SetInt(std::string_view key, std::int32_t value) {
  if (PreferenceStore* store = Current()) store->SetInt(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
  if (PreferenceStore* store = Current()) store->SetFloat(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  if (PreferenceStore* store = Current()) store->SetString(key, value);
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  const PreferenceStore* store = Current();
  return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  const PreferenceStore* store = Current();
  return store != nullptr ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  const PreferenceStore* store = Current();
  return store != nullptr ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) {
  const PreferenceStore* store = Current();
  return store != nullptr && store->HasKey(key);
}

void Prefs::DeleteKey(std::string_view key) {
  if (PreferenceStore* store = Current()) store->DeleteKey(key);
}

void Prefs::DeleteAll() {
  if (PreferenceStore* store = Current()) store->DeleteAll();
}

// False without a store, as nothing can be written, whereas a store with no changes answers true.
bool Prefs::Save() {
  PreferenceStore* store = Current();
  return store != nullptr && store->Save();
}

}  // namespace engine
