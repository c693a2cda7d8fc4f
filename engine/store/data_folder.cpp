/*
 * Keeps a set of named files in one folder on a POSIX system. Constructing a DataFolder settles
 * the path and prepares the folder, and the outcome stays in ok_. The operations on a named file
 * turn the name into a full path through PathOf, whose empty result stands for both a refused name
 * and an unusable folder, so they give up before touching the disk. Replacing a file goes through
 * a locked temporary, and the start-up clean-up relies on that lock and on the temporary's name
 * pattern. The static DataFiles functions at the end forward to whichever folder is installed in a
 * shared slot.
 */
#include "engine/store/data_folder.h"

#include "engine/base/log.h"
#include "engine/base/text_excerpt.h"
#include "engine/store/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Nothing the game keeps is near this; a larger file is not one of ours.
constexpr std::uint64_t kMaxDataFileBytes = 64u << 20;

// Temporaries of WriteAtomic are ".NAME.tmp-XXXXXX", the X filled in by mkstemp.
constexpr std::string_view kTempMarker = ".tmp-";
// mkstemp requires its pattern to end in six X characters. IsTemporaryName also takes the length
// of the random part from here.
constexpr std::string_view kTempRandom = "XXXXXX";

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The error is passed in as a value because errno can be overwritten by any call made between the
// failure and the logging.
void LogFileError(std::string_view what, const std::string& path, int error) {
  Log::Error("[DataFolder] Could not " + std::string(what) + " " + QuotedName(path) + ": " + ErrnoText(error) +
             ". Check that the data folder exists, is writable by this user and the disk is not full.");
}

// IsTemporaryName takes this format apart again, so the two must change together; otherwise
// leftovers are no longer recognised.
std::string TempPattern(const std::string& folder, std::string_view name) {
  return folder + "/." + std::string(name) + std::string(kTempMarker) + std::string(kTempRandom);
}

// For ".a.tmp-AbC123" (13 characters, where more than 1 + 5 + 6 = 12 are needed) the last six are
// checked as alphanumeric, "a.tmp-" remains after the leading dot, and removing the marker leaves
// the name "a". The strict match matters because a matching file may be deleted.
bool IsTemporaryName(std::string_view entry) {
  if (entry.size() <= 1 + kTempMarker.size() + kTempRandom.size() || entry.front() != '.') return false;
  const std::string_view random = entry.substr(entry.size() - kTempRandom.size());
  for (const char c : random) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  std::string_view name = entry.substr(1, entry.size() - 1 - random.size());
  if (!name.ends_with(kTempMarker)) return false;
  name.remove_suffix(kTempMarker.size());
  return DataFolder::IsPlainName(name);
}

// write may take only part of the data, so the loop goes on with the rest: if 4 of 10 bytes are
// taken, the next call offers 6. A signal that interrupts the call leads to a retry. On false,
// errno still holds the cause.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Creates every missing component of `path` owner-only; existing ones are kept.
bool MakeFolders(const std::string& path) {
  // Starting at 1 skips the root slash. For "/a/b" the loop creates "/a" at position 2 and "/a/b"
  // at position 4, the end of the string.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST when the name belongs to something other than a folder, so the last
  // component is checked here. ENOTDIR is set by hand because the caller logs errno.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

// Makes a rename in the folder durable; the errno of the failure, else 0.
int SyncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Read before close, which may set errno itself.
  const int error = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return error;
}

// True when a file can be created in the folder (a folder on a read-only
// disk, or one this user may not write, passes every other check).
bool CanCreateFiles(const std::string& folder) {
  // The probe is named like any other temporary, so one left by a crash at this point is removed
  // by a later clean-up.
  std::string probe = TempPattern(folder, "write-check");
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// "/data//" becomes "/data", while a lone "/" is kept because it names the root.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

DataFolder::DataFolder(DataFolderOptions options)
    : path_(Trimmed(options.path.empty() ? DefaultPath() : std::move(options.path))) {
  // ok_ is still false while Prepare runs, so PathOf would return nothing there; the preparation
  // steps use path_ directly.
  ok_ = Prepare();
}

bool DataFolder::Prepare() {
  if (path_.empty()) {
    Log::Error(
        "[DataFolder] No data folder: neither XDG_DATA_HOME nor a home folder is known. "
        "Pass --data-dir with a writable folder.");
    return false;
  }
  if (!MakeFolders(path_)) {
    LogFileError("create the data folder", path_, errno);
    return false;
  }
  if (!CanCreateFiles(path_)) {
    LogFileError("create files in the data folder", path_, errno);
    return false;
  }
  struct stat st {};
  // The mask picks the group and other bits: 0755 gives 055 and a warning, 0700 gives 0. The
  // folder stays usable either way, and its mode is not changed.
  if (::stat(path_.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    Log::Warning("[DataFolder] The data folder " + QuotedName(path_) +
                 " can be read by other users; its files are owner-only, but run 'chmod 700' on it "
                 "to hide their names too.");
  }
  RemoveStaleTemporaries();
  return true;
}

int DataFolder::RemoveStaleTemporaries() const {
  DIR* dir = ::opendir(path_.c_str());
  // The clean-up is optional work: a folder that cannot be listed counts as nothing removed, and
  // Prepare still succeeds.
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    // A write in progress holds its temporary locked until the rename; a
    // symbolic link or anything but a regular file is not ours to remove.
    const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps a FIFO with a
    // matching name from hanging the start.
    if (fd < 0) continue;
    struct stat st {};
    // flock locks belong to the open file, not the process, so this attempt also fails against a
    // write in the same process. LOCK_NB makes it fail at once instead of waiting for that write
    // to end.
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  if (removed > 0) {
    Log::Info("[DataFolder] Removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
              " left by writes that were cut short in " + QuotedName(path_) + ".");
  }
  return removed;
}

std::string DataFolder::DefaultPathFor(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is ignored, as the XDG base-directory rules say.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return Trimmed(xdgDataHome) + "/kemu";
  // With XDG_DATA_HOME "data" and HOME "/home/u" the result is "/home/u/.local/share/kemu". If
  // neither value is absolute the result is empty, which Prepare reports.
  if (home != nullptr && home[0] == '/') return Trimmed(home) + "/.local/share/kemu";
  return {};
}

std::string DataFolder::DefaultPath() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    // The entry lives in storage owned by the C library, which later password lookups may
    // overwrite; DefaultPathFor copies the text into its own string right away.
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return DefaultPathFor(std::getenv("XDG_DATA_HOME"), home);
}

std::string DataFolder::PathFromArguments(int argc, const char* const* argv) {
  constexpr std::string_view kFlag = "--data-dir";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The first match wins. A "--data-dir" in last place has no value and falls through to the
    // empty result, the same as an absent flag.
    if (arg == kFlag && i + 1 < argc) return argv[i + 1];
    if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size()) == kFlag && arg[kFlag.size()] == '=')
      return std::string(arg.substr(kFlag.size() + 1));
  }
  return {};
}

// ".." is refused anywhere, so "a..b" fails too, while a leading dot as in ".a" is allowed. A NUL
// is refused because the system calls would see the name end there.
bool DataFolder::IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string DataFolder::PathOf(std::string_view name) const {
  if (!IsPlainName(name)) {
    Log::Error("[DataFolder] " + QuotedName(name) +
               " is not a plain file name; data files are named without '/' or '..'.");
    return {};
  }
  // No message here: Prepare already logged why the folder is unusable.
  if (!ok_) return {};
  return path_ + "/" + std::string(name);
}

std::optional<std::string> DataFolder::ReadText(std::string_view name) const {
  const std::string path = PathOf(name);
  if (path.empty()) return std::nullopt;
  RegularFileRead file = ReadRegularFile(path, kMaxDataFileBytes);
  // A file that does not exist yet is an ordinary case, so ENOENT is the one error not logged.
  if (!file.ok() && file.error != ENOENT) {
    Log::Error("[DataFolder] Could not read a data file: " + file.message +
               ". Move it out of the data folder if it is not one of the game's files.");
  }
  return std::move(file.text);
}

bool DataFolder::WriteAtomic(std::string_view name, std::string_view contents) const {
  const std::string path = PathOf(name);
  if (path.empty()) return false;
  // mkostemp writes the final name into this string, which the rename and the unlink below then
  // use. Being in the same folder keeps the rename within one file system.
  std::string temp = TempPattern(path_, name);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // creates the file 0600
  if (fd < 0) {
    LogFileError("create a temporary file for", path, errno);
    return false;
  }
  // Marks the temporary as in use, so a start-up clean-up running beside this
  // write leaves it alone. The lock goes with the descriptor, which is why
  // the rename comes before the close; once fsync has succeeded, close has
  // nothing left to report about the data.
  ::flock(fd, LOCK_EX | LOCK_NB);
  int error = 0;
  // The flush must come before the rename; otherwise a crash could leave the new name pointing at
  // contents that never reached the disk.
  if (!WriteAll(fd, contents) || ::fsync(fd) != 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  ::close(fd);
  if (error != 0) {
    ::unlink(temp.c_str());
    LogFileError("write", path, error);
    return false;
  }
  // The new contents are in place, but a crash could still undo the rename.
  if (const int syncError = SyncFolder(path_); syncError != 0) {
    LogFileError("flush the data folder to disk after replacing", path, syncError);
    return false;
  }
  return true;
}

bool DataFolder::AppendLine(std::string_view name, std::string_view line) const {
  const std::string path = PathOf(name);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    LogFileError("append to", path, errno);
    return false;
  }
  // The line and its end go out in one write, so concurrent appenders do not
  // split each other's lines.
  std::string entry(line);
  entry += '\n';
  int error = WriteAll(fd, entry) ? 0 : errno;
  // A close failure counts only when the write succeeded, so the first cause is the one reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) LogFileError("append to", path, error);
  return error == 0;
}

std::optional<std::uint64_t> DataFolder::FileSize(std::string_view name) const {
  const std::string path = PathOf(name);
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file gives the size of its target; a
  // folder gives nullopt.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool DataFolder::Exists(std::string_view name) const {
  const std::string path = PathOf(name);
  struct stat st {};
  // lstat looks at the entry itself, so even a dangling link counts. MoveAside needs this, since
  // such a link also occupies a name.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool DataFolder::Remove(std::string_view name) const {
  const std::string path = PathOf(name);
  if (path.empty()) return false;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  LogFileError("remove", path, errno);
  return false;
}

std::string DataFolder::MoveAside(std::string_view name, std::string_view suffix) const {
  const std::string path = PathOf(name);
  if (path.empty()) return {};
  // With name "a.log" and suffix ".old" the candidates are "a.log.old", "a.log.old-2" and so on up
  // to "a.log.old-100".
  for (int n = 1; n <= 100; ++n) {
    std::string aside = std::string(name) + std::string(suffix) + (n == 1 ? "" : "-" + std::to_string(n));
    if (Exists(aside)) continue;
    const std::string target = path_ + "/" + aside;
    // link + unlink rather than rename, so an aside copy that appeared meanwhile
    // is never replaced; rename only where the file system has no hard links.
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return aside;
    }
    // Another process took the name after the Exists check, so the next number is tried.
    if (errno == EEXIST) continue;
    if ((errno == EPERM || errno == EOPNOTSUPP) && ::rename(path.c_str(), target.c_str()) == 0) return aside;
    LogFileError("move aside", path, errno);
    return {};
  }
  Log::Error("[DataFolder] Could not move " + QuotedName(path) +
             " aside: 100 earlier copies are in the way. "
             "Remove old '" +
             std::string(name) + std::string(suffix) + "' files.");
  return {};
}

namespace {

// A function-local static is built on first use, so the slot is ready even for calls made while
// other globals are being initialised.
ServiceSlot<DataFolder>& Slot() {
  static ServiceSlot<DataFolder> slot(
      "[DataFiles] No data folder is installed: data files read as missing and writes are dropped. "
      "Create the engine before using data files.");
  return slot;
}

}  // namespace

void DataFiles::Use(DataFolder* folder) { Slot().Use(folder); }
DataFolder* DataFiles::Current() { return Slot().Get(); }

// Like the forwarders below, this fetches the pointer once, so the null test and the call see the
// same folder.
std::string DataFiles::Path() {
  DataFolder* folder = Current();
  return folder != nullptr ? folder->path() : std::string();
}

std::optional<std::string> DataFiles::ReadText(std::string_view name) {
  DataFolder* folder = Current();
  return folder != nullptr ? folder->ReadText(name) : std::nullopt;
}

bool DataFiles::WriteAtomic(std::string_view name, std::string_view contents) {
  DataFolder* folder = Current();
  return folder != nullptr && folder->WriteAtomic(name, contents);
}

bool DataFiles::AppendLine(std::string_view name, std::string_view line) {
  DataFolder* folder = Current();
  return folder != nullptr && folder->AppendLine(name, line);
}

std::optional<std::uint64_t> DataFiles::FileSize(std::string_view name) {
  DataFolder* folder = Current();
  return folder != nullptr ? folder->FileSize(name) : std::nullopt;
}

bool DataFiles::Exists(std::string_view name) {
  DataFolder* folder = Current();
  return folder != nullptr && folder->Exists(name);
}

// Without a folder this is false, whereas DataFolder::Remove returns true for a file that is
// already missing.
bool DataFiles::Remove(std::string_view name) {
  DataFolder* folder = Current();
  return folder != nullptr && folder->Remove(name);
}

}  // namespace engine
