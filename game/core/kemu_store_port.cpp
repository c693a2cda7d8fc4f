/*
 * Keeps integer preferences in memory over a JSON file and reads text assets from a resources
 * folder. The first access to a preference loads the file into a process-wide state; changes stay
 * there until Save writes the whole map back. Changing the data folder or calling ResetStatics
 * drops the map, unsaved changes included, and the next access reads again.
 */
#include "game/core/kemu_store_port.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/render/texture.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefsFile = "kemu_prefs.json";

struct StoreState {
  std::string dataPath;
  std::string resourcesRoot;
  // Empty optional means not read yet; an empty map means read with nothing found, which is not
  // read again.
  std::optional<std::map<std::string, int>> prefs;  // read lazily from the data folder
};

StoreState& State() {
  static StoreState state;
  return state;
}

// A variable set to an empty string counts as unset. With HOME=/root and no XDG_DATA_HOME the
// result is /root/.local/share/kemu; with neither, a folder relative to the working directory.
std::string DefaultDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kemu";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kemu";
  return "kemu-data";
}

std::map<std::string, int> ReadPrefs() {
  std::map<std::string, int> out;
  std::ifstream in(fs::path(KemuStorePort::PersistentDataPath()) / kPrefsFile);
  if (!in) return out;
  // With exceptions turned off, malformed text gives a discarded value, which is not an object
  // either, so one test handles both cases.
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) {
    engine::Log::Warning("[KemuStore] Preferencias ilegibles en " + std::string(kPrefsFile) + "; se empieza de cero.");
    return out;
  }
  // Values such as 1.5 or true are skipped, and since Save writes only this map, they are gone
  // from the file after the next save.
  for (const auto& [key, value] : doc.items())
    if (value.is_number_integer()) out[key] = value.get<int>();
  return out;
}

std::map<std::string, int>& Prefs() {
  auto& s = State();
  if (!s.prefs) s.prefs = ReadPrefs();
  return *s.prefs;
}

}  // namespace

int KemuStorePort::GetInt(const std::string& key, int defaultValue) {
  const auto& p = Prefs();
  auto it = p.find(key);
  return it == p.end() ? defaultValue : it->second;
}

void KemuStorePort::SetInt(const std::string& key, int value) { Prefs()[key] = value; }

bool KemuStorePort::HasKey(const std::string& key) { return Prefs().count(key) > 0; }

bool KemuStorePort::Save() {
  const fs::path folder = PersistentDataPath();
  const fs::path target = folder / kPrefsFile;
  // In the same folder as the target, so the rename stays within one file system and replaces the
  // old file in one step.
  const fs::path temp = folder / (std::string(kPrefsFile) + ".tmp");
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : Prefs()) doc[key] = value;
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump();
    // Also catches a file that could not be opened. The enclosing block closes the stream before
    // the rename.
    if (!out.flush()) {
      engine::Log::Warning("[KemuStore] No se pudieron guardar las preferencias en " + folder.string() + ".");
      return false;
    }
  }
  std::error_code ec;
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, ec);
  fs::rename(temp, target, ec);
  if (ec) engine::Log::Warning("[KemuStore] No se pudieron guardar las preferencias: " + ec.message());
  return !ec;
}

std::string KemuStorePort::PersistentDataPath() {
  auto& s = State();
  if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
  std::error_code ec;
  // Runs on each call, so a folder removed meanwhile is made again. A failure is not reported
  // here; it shows when a file in it is opened.
  fs::create_directories(s.dataPath, ec);
  return s.dataPath;
}

void KemuStorePort::SetPersistentDataPath(std::string folder) {
  auto& s = State();
  s.dataPath = std::move(folder);
  s.prefs.reset();
}

std::string KemuStorePort::ResourcesRoot() {
  const auto& r = State().resourcesRoot;
  return r.empty() ? std::string(KEMU_RESOURCES_DIR) : r;
}

void KemuStorePort::SetResourcesRoot(std::string root) { State().resourcesRoot = std::move(root); }

std::vector<KemuTextAsset> KemuStorePort::LoadTextAssets(const std::string& folder, const std::string& extension) {
  std::vector<KemuTextAsset> out;
  std::error_code ec;
  const fs::path dir = fs::path(ResourcesRoot()) / folder;
  // A missing folder sets ec, which ends the loop at once and gives an empty list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The extension is compared with its leading dot, so callers pass ".json", not "json".
    if (!it->is_regular_file() || it->path().extension() != extension) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out.push_back({it->path().stem().string(), text.str()});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

std::shared_ptr<engine::Sprite> KemuStorePort::LoadSprite(const std::string&) { return nullptr; }

void KemuStorePort::ResetStatics() { State().prefs.reset(); }

}  // namespace kemu
