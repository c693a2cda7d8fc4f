/*
 * Reads a whole file into a string, or explains in one line why it would not. ReadRegularFile
 * opens first, then judges the open descriptor by kind and size, and only then reads, counting
 * bytes as they arrive. The small helpers build the failure results, and Descriptor closes the
 * file on every return path.
 */
#include "engine/store/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/base/text_excerpt.h"

namespace engine {
namespace {

// Leaves text empty, which is what makes ok() false. An error of 0 marks a refusal by this code's
// own rules, not by the system.
RegularFileRead Failure(int error, std::string message) {
  RegularFileRead r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

// Takes errno by value, so building the message cannot change the code that is reported.
RegularFileRead SystemFailure(const char* verb, const std::string& path, int error) {
  return Failure(error, std::string("cannot ") + verb + " " + QuotedName(path) + ": " +
                            std::error_code(error, std::generic_category()).message());
}

// Sole owner of the descriptor: copying is deleted because a second copy would close the same
// number twice. A failed open is held as a negative value and not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// What a file that is neither regular nor a directory is.
const char* SpecialFileKind(unsigned mode) {
  if (S_ISFIFO(mode)) return "fifo";
  if (S_ISCHR(mode)) return "character device";
  if (S_ISBLK(mode)) return "block device";
  if (S_ISSOCK(mode)) return "socket";
  return "special file";
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return SystemFailure("open", path, errno);
  struct stat st {};
  // Asks about the open descriptor, not the path, so the answer holds for the file being read even
  // if the name is changed meanwhile.
  if (::fstat(fd.get(), &st) != 0) return SystemFailure("read", path, errno);
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR, QuotedName(path) + " is a directory");
  if (!S_ISREG(st.st_mode))
    return Failure(0, QuotedName(path) + " is not a regular file (" + SpecialFileKind(st.st_mode) + ")");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::string allowed = std::to_string(maxBytes) + " allowed";
  // Comes before the reserve below, so a huge file costs no memory. A file of exactly maxBytes
  // passes.
  if (size > maxBytes)
    return Failure(0, QuotedName(path) + " is " + std::to_string(size) + " bytes, more than the " + allowed);

  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    // Only end of file ends the loop, not the size seen earlier, so a file that reports 0 bytes
    // but has content is still read.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemFailure("read", path, errno);
    }
    // A file that grows while it is read is held to the same limit.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes)
      return Failure(0, QuotedName(path) + " grew past the " + allowed + " while it was read");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  RegularFileRead r;
  r.text = std::move(text);
  return r;
}

}  // namespace engine
