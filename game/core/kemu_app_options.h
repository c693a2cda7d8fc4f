#pragma once
// The command line of the `kemu` executable.

#include <string>
#include <vector>

namespace kemu {

struct KemuAppOptions {
  long long frames = -1;  // stop after this many frames; -1: run until asked to quit
  std::string dataDir;    // persistent data folder; empty: the platform default
  std::string trackPath;  // recorded track (CSV or GPX) replayed as the device position; empty: none
  double trackSpeed = 1;  // track seconds walked per real second (1..20)
  bool offline = false;   // run as a device without network: nothing leaves the machine
  std::string backend;    // backend origin (https, host, optional port); empty: the built-in one
  std::string caFile;     // PEM file of the authorities the backend is trusted by; empty: the system's
  // Sign in as this e-mail at start; the password never travels on the
  // command line (where other users and the shell history see it).
  std::string loginEmail;
  std::string audioWav;  // also write the mix to this 16-bit WAV file; empty: none
  // Raise the engine's low-memory notification once, this many seconds of
  // unscaled time after start, as a phone short of memory would; -1: never.
  double lowMemoryAt = -1;
};

struct KemuAppArgs {
  enum class Outcome { Run, Help, Error };
  Outcome outcome = Outcome::Run;
  KemuAppOptions options;
  std::string message;  // the help text, or what is wrong with the command line

  int exitCode() const { return outcome == Outcome::Error ? 2 : 0; }
  static KemuAppArgs Parse(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace kemu
