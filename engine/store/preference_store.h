#pragma once
// The key-value preference store: 32-bit integers, floats and strings under
// string keys, as a phone engine keeps them.
//
// Values live in memory. Save() writes them all to one file in the data folder
// (atomically, owner-only); a new store over the same folder starts with what
// was last saved. Values set but not saved are lost when the process ends:
// the game saves after every write it cares about, and the engine saves once
// more when it shuts down.
//
// Each key holds one value of one type; setting another type replaces it.
// Reading a key as another type than it holds gives the default, as a missing
// key does. A corrupt or truncated file is logged, moved aside (".corrupt") so
// nothing is destroyed, and the store starts empty. Main thread only.

#include "engine/store/data_folder.h"
#include "engine/store/service_slot.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

struct PreferenceStoreOptions {
  std::string fileName = "prefs.json";  // plain file name inside the data folder; default "prefs.json"
};

class PreferenceStore {
 public:
  // Loads the saved values. `folder` must outlive the store.
  explicit PreferenceStore(const DataFolder& folder, PreferenceStoreOptions options = {});

  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every value to the file; true when they are on disk. A store with
  // no change since its last load or save writes nothing and answers true.
  bool Save();
  // Values changed since the last load or successful save.
  bool dirty() const { return dirty_; }
  std::size_t size() const { return values_.size(); }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;

  void Load();
  void Set(std::string_view key, Value value);
  void KeepCorruptFile(const std::string& why);

  const DataFolder& folder_;
  PreferenceStoreOptions options_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

// The engine's current preference store behind static calls, the way game code
// reaches it. With no store installed, reads give their defaults, writes are
// dropped and Save() fails (an error logged once per gap).
class Prefs {
 public:
  static void Use(PreferenceStore* store);
  static PreferenceStore* Current();

  static void SetInt(std::string_view key, std::int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
};

}  // namespace engine
