#pragma once
// The persistent data folder: where the game keeps the files that must outlive
// a run (preferences, the forensic log, the session-state word).
//
// Files are addressed by plain names ("kemu_forensics.log"), never by paths:
// the names come from code, so a name that would leave the folder is a fault
// and is refused with an error. Every helper reports success as a value and
// never throws. Files are created owner-only (0600) and the folder, when this
// class creates it, owner-only too (0700), because it holds session tokens.
// At start-up the folder must take a new file, and the temporaries that
// writes cut short by a crash or a kill left behind are removed.

#include "engine/store/service_slot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct DataFolderOptions {
  std::string path;  // folder to use; default empty = $XDG_DATA_HOME/kemu or ~/.local/share/kemu
};

class DataFolder {
 public:
  explicit DataFolder(DataFolderOptions options = {});

  // The default folder from the environment: $XDG_DATA_HOME/kemu when that is
  // an absolute path, else $HOME/.local/share/kemu (the password database's home
  // when HOME is unset). Empty when no home can be found.
  static std::string DefaultPath();
  // DefaultPath over given values (either may be null), for tests.
  static std::string DefaultPathFor(const char* xdgDataHome, const char* home);
  // The value of "--data-dir DIR" or "--data-dir=DIR", or empty when absent.
  static std::string PathFromArguments(int argc, const char* const* argv);
  // True for a name that stays inside the folder: not empty, no '/', no "..".
  static bool IsPlainName(std::string_view name);

  // False when the folder could not be created or takes no new files; every
  // helper then fails.
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  // Full path of a plain name; empty (and an error logged) for any other name.
  std::string PathOf(std::string_view name) const;

  // Whole file as text; nullopt when missing (silently) or unreadable, not a
  // regular file or implausibly large (logged).
  std::optional<std::string> ReadText(std::string_view name) const;
  // Replaces the file in one step: a temporary file in the folder is written,
  // flushed to disk and renamed over the old one, so a crash leaves either the
  // old or the new contents, never a mix. The temporary does not outlive a
  // failed write, nor (through the start-up clean-up) a killed one. False also
  // when the rename could not be flushed to disk: the new contents are in
  // place but might not survive a power cut.
  bool WriteAtomic(std::string_view name, std::string_view contents) const;
  // Opens, appends `line` and a line end, closes; nothing is buffered.
  bool AppendLine(std::string_view name, std::string_view line) const;
  std::optional<std::uint64_t> FileSize(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // True when the file is gone afterwards (also when it never existed).
  bool Remove(std::string_view name) const;
  // Renames the file to the first free "name + suffix", "name + suffix + -2", ...
  // and returns that new name; empty when it could not be moved.
  std::string MoveAside(std::string_view name, std::string_view suffix) const;

 private:
  bool Prepare();
  // Removes ".NAME.tmp-XXXXXX" regular files that no write holds; returns how many.
  int RemoveStaleTemporaries() const;

  std::string path_;
  bool ok_ = false;
};

// The engine's current data folder, for code that has no engine at hand.
class DataFiles {
 public:
  static void Use(DataFolder* folder);
  // The installed folder or nullptr (an error logged once per gap).
  static DataFolder* Current();
  static std::string Path();
  static std::optional<std::string> ReadText(std::string_view name);
  static bool WriteAtomic(std::string_view name, std::string_view contents);
  static bool AppendLine(std::string_view name, std::string_view line);
  static std::optional<std::uint64_t> FileSize(std::string_view name);
  static bool Exists(std::string_view name);
  static bool Remove(std::string_view name);
};

}  // namespace engine
