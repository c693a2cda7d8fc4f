/*
 * Writes the text under a temporary name, then renames that file over the target. The order
 * matters: the rename runs only after the write, the flush and the close have all succeeded, so a
 * failure before it leaves the target untouched. Failures come back as a message built from the
 * saved error number.
 */
#include "tools/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/base/text_excerpt.h"

namespace kemu::tools {
namespace {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // A write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the last
    // 6.
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string Failure(const std::filesystem::path& path, std::string_view what, int error) {
  return "cannot write " + engine::QuotedName(path.string()) + ": " + std::string(what) + ": " + std::strerror(error);
}

}  // namespace

std::string ReplaceFile(const std::filesystem::path& path, std::string_view text) {
  std::error_code folderError;
  std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path(), folderError);
  if (folderError) return Failure(path, "cannot make its folder", folderError.value());
  std::string temporary = path.string() + ".tmp-XXXXXX";
  // The X's are overwritten in place, so this string then holds the real name that the unlink and
  // rename below need.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Failure(path, "cannot make a temporary file beside it", errno);
  // The file is the team's to read: the usual permissions, not mkstemp's 0600.
  const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  // Kept now because the close may change errno.
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    return Failure(path, "writing failed", written ? errno : writeError);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return Failure(path, "cannot put the new file in place", renameError);
  }
  return "";
}

}  // namespace kemu::tools
