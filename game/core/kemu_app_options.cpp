/*
 * Turns the command-line arguments into options to run with, a request for help, or an error
 * message. Parse walks the arguments once from left to right and stops at the first problem or at
 * a help flag. Values are checked here as far as possible, including file system checks for some
 * paths, so a mistyped option is reported before the run starts. The helpers named Problema return
 * the text of the problem, and an empty string means the value is accepted.
 */
#include "game/core/kemu_app_options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/base/text_excerpt.h"
#include "engine/store/regular_file.h"
#include "game/accounts/kemu_backend_settings.h"

namespace kemu {
namespace {

// Builds a fresh result, so options parsed before the mistake are dropped. The usage text follows
// the message on a new line.
KemuAppArgs Error(std::string message) {
  KemuAppArgs a;
  a.outcome = KemuAppArgs::Outcome::Error;
  a.message = std::move(message) + "\n" + KemuAppArgs::Usage();
  return a;
}

// A certificate bundle is small; the cap keeps a wrong file from being read whole.
constexpr std::uint64_t kCaFileMaxBytes = 4u << 20;
constexpr std::size_t kEmailMaxBytes = 254;

std::string ProblemaDeCaFile(const std::string& path) {
  if (path.empty()) return "kemu: --ca-file needs a file name.";
  // The file is read only to check it; Parse keeps the path and not the contents.
  const engine::RegularFileRead read = engine::ReadRegularFile(path, kCaFileMaxBytes);
  if (!read.ok()) return "kemu: --ca-file: " + read.message + ".";
  // Looks for the marker anywhere in the text, so notes before the first certificate do no harm.
  // The certificate itself is not decoded here.
  if (read.text->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return "kemu: --ca-file " + engine::QuotedName(path) + " holds no PEM certificate.";
  return {};
}

// One '@' between a non-empty name and a dotted domain, nothing blank or
// unprintable: enough to catch a mistyped flag, the backend checks the rest.
bool PareceEmail(std::string_view email) {
  const std::size_t at = email.find('@');
  if (email.empty() || email.size() > kEmailMaxBytes || at == 0 || at == std::string_view::npos ||
      email.find('@', at + 1) != std::string_view::npos)
    return false;
  for (const char c : email)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  const std::string_view dominio = email.substr(at + 1);
  const std::size_t punto = dominio.find('.');
  return punto != std::string_view::npos && punto > 0 && dominio.back() != '.';
}

// The file may not exist yet, but its folder must, and it must not be a folder itself.
std::string ProblemaDeAudioWav(const std::string& path) {
  if (path.empty()) return "kemu: --audio-wav needs a file name.";
  // The overloads taking an error code report failure through it and do not throw, so a path that
  // cannot be examined simply counts as not being a folder.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    return "kemu: --audio-wav " + engine::QuotedName(path) + " is a folder, not a file.";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "mix.wav" has an empty parent and refers to the current folder, so there
  // is nothing to check.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    return "kemu: --audio-wav " + engine::QuotedName(path) + ": its folder does not exist.";
  return {};
}

// The whole of `v` as a finite number.
bool ParseNumber(const std::string& v, double& out) {
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The end check refuses trailing text such as "2x". The finite check is needed because
  // from_chars also accepts "inf" and "nan".
  return ec == std::errc() && end == v.data() + v.size() && std::isfinite(out);
}

}  // namespace

// Written by hand, so a new option or a changed limit in Parse must be repeated here. The text is
// a literal and stays valid for the whole run.
const char* KemuAppArgs::Usage() {
  return "usage: kemu [--frames N] [--data-dir DIR] [--track FILE [--track-speed X]] [--offline]\n"
         "            [--backend URL] [--ca-file FILE] [--login EMAIL] [--audio-wav FILE]\n"
         "            [--low-memory-at S] [--help]\n"
         "  --frames N      stop after N frames (N >= 0) and exit 0\n"
         "  --data-dir DIR  folder for the files that outlive a run (forensic log, session state, preferences)\n"
         "  --track FILE    replay a recorded walk (CSV lat,lon[,accuracy][,seconds] or GPX) as the\n"
         "                  device position and open the map scene\n"
         "  --track-speed X walk the track X times faster than it was recorded (1 to 20; default 1)\n"
         "  --offline       run as a device without network: nothing leaves this machine (a backend\n"
         "                  running on it is still reached)\n"
         "  --backend URL   the backend's origin: https://host or https://host:port, nothing after\n"
         "  --ca-file FILE  PEM certificates the backend is trusted by, in place of the system's\n"
         "  --login EMAIL   sign in as EMAIL; the password is read from the KEMU_PASSWORD variable\n"
         "  --audio-wav FILE also write the sound mix to FILE (16-bit WAV, 48 kHz stereo)\n"
         "  --low-memory-at S raise the system's low-memory notification once, S seconds (above 0)\n"
         "                  after start, to see the map memory guardian's hard purge and trim\n"
         "  --help          show this text\n";
}

// Option names and values are quoted cut short and escaped, so the message is
// one readable line whatever was typed or pasted.
KemuAppArgs KemuAppArgs::Parse(const std::vector<std::string>& args) {
  // Starts as Run with the default options. A repeated option overwrites the earlier value, so the
  // last one wins.
  KemuAppArgs out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once, so later arguments are not checked, but a mistake before the flag is still
    // reported as an error.
    if (a == "--help" || a == "-h") {
      out.outcome = Outcome::Help;
      out.message = Usage();
      return out;
    }
    if (a == "--offline") {
      out.options.offline = true;
      continue;
    }
    // Every option that takes a value must be listed here and have its own branch below. One
    // listed without a branch would fall through to the end and be parsed as a frame count.
    if (a != "--frames" && a != "--data-dir" && a != "--track" && a != "--track-speed" && a != "--backend" &&
        a != "--ca-file" && a != "--login" && a != "--audio-wav" && a != "--low-memory-at")
      return Error("kemu: unknown option " + engine::QuotedExcerpt(a) + ".");
    if (i + 1 >= args.size()) return Error("kemu: option " + engine::QuotedExcerpt(a) + " needs a value.");
    // Takes the next argument whatever it looks like and moves the index past it, so "--frames -5"
    // reaches the range check and gets its specific message.
    const std::string& v = args[++i];
    if (a == "--track-speed") {
      double x = 0;
      if (!ParseNumber(v, x) || !(x >= 1 && x <= 20))
        return Error("kemu: --track-speed needs a number from 1 to 20 (got " + engine::QuotedExcerpt(v) + ").");
      out.options.trackSpeed = x;
      continue;
    }
    if (a == "--low-memory-at") {
      double s = 0;
      if (!ParseNumber(v, s) || !(s > 0))
        return Error("kemu: --low-memory-at needs a number of seconds above 0 (got " + engine::QuotedExcerpt(v) + ").");
      out.options.lowMemoryAt = s;
      continue;
    }
    if (a == "--track") {
      if (v.empty()) return Error("kemu: --track needs a file name.");
      out.options.trackPath = v;
      continue;
    }
    if (a == "--backend") {
      if (std::string problema = KemuBackendSettings::CheckOrigen(v); !problema.empty())
        return Error("kemu: --backend " + engine::QuotedExcerpt(v) + ": " + problema + ".");
      out.options.backend = v;
      continue;
    }
    if (a == "--ca-file") {
      if (std::string problema = ProblemaDeCaFile(v); !problema.empty()) return Error(std::move(problema));
      out.options.caFile = v;
      continue;
    }
    if (a == "--login") {
      if (!PareceEmail(v))
        return Error("kemu: --login needs an e-mail address (got " + engine::QuotedExcerpt(v) + ").");
      out.options.loginEmail = v;
      continue;
    }
    if (a == "--audio-wav") {
      if (std::string problema = ProblemaDeAudioWav(v); !problema.empty()) return Error(std::move(problema));
      out.options.audioWav = v;
      continue;
    }
    if (a == "--data-dir") {
      if (v.empty()) return Error("kemu: --data-dir needs a folder name.");
      out.options.dataDir = v;
      continue;
    }
    // Only --frames is left at this point. A number too large for long long sets ec and is refused
    // like any other bad value, and 0 is allowed.
    long long n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 0)
      return Error("kemu: --frames needs a whole number of frames, 0 or more (got " + engine::QuotedExcerpt(v) + ").");
    out.options.frames = n;
  }
  return out;
}

}  // namespace kemu
