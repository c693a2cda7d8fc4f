#pragma once
// Reading a whole file named from outside (a command-line argument, a fixture)
// safely: only regular files are read, so a folder, a FIFO or a device such
// as /dev/zero is refused instead of blocking the caller or growing without
// end, and never more than a given number of bytes.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct RegularFileRead {
  std::optional<std::string> text;  // the whole file; empty optional on failure
  int error = 0;                    // errno when the file could not be opened or read (ENOENT: missing)
  std::string message;              // one line naming the file and what is wrong; empty on success
  bool ok() const { return text.has_value(); }
};

// Opens without blocking and without handing the descriptor to children, then
// checks the kind of file before reading a byte. Messages read "'FILE' is a
// directory", "'FILE' is not a regular file (fifo)", "'FILE' is N bytes, more
// than the M allowed", "cannot open 'FILE': No such file or directory"; the
// name is quoted through QuotedName.
RegularFileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace engine
