// The preference file is read back at every start, and disks and people damage
// it: any contents load or are kept aside whole, and what loaded is saved in a
// form the next start reads again.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/store/data_folder.h"
#include "engine/store/preference_store.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.json";

// A folder of this process's own, removed when the process ends; in memory
// when the system offers that, since every run writes files.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm) && access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
    std::string pattern = (base / "kemu-prefs-fuzz-XXXXXX").string();
    fuzzing::Require(mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    path_ = pattern;
  }
  ~TemporaryFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void Empty(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TemporaryFolder temporary;
  const fs::path& folder = temporary.path();
  Empty(folder);
  std::ofstream(folder / kFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const engine::DataFolder dataFolder(engine::DataFolderOptions{folder.string()});
  engine::PreferenceStore store(dataFolder);
  const bool keptAside = !dataFolder.Exists(kFileName);
  fuzzing::Require(!keptAside || store.size() == 0, "a damaged file leaves the store empty");
  fuzzing::Require(!keptAside || dataFolder.Exists(std::string(kFileName) + ".corrupt"),
                   "a damaged file is kept aside, not lost");
  if (keptAside || store.size() == 0) return 0;

  // One change makes the store save everything it loaded.
  store.SetInt("fuzz.marker", 1);
  fuzzing::Require(store.Save(), "loaded preferences can be saved");
  const engine::PreferenceStore reloaded(dataFolder);
  fuzzing::Require(dataFolder.Exists(kFileName) && reloaded.size() == store.size(),
                   "saved preferences load again, every one of them");
  return 0;
}
