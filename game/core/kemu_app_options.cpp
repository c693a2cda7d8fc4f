#include "game/core/kemu_app_options.h"

#include <charconv>

#include "engine/base/text_excerpt.h"

namespace kemu {
namespace {

KemuAppArgs Error(std::string message) {
  KemuAppArgs a;
  a.outcome = KemuAppArgs::Outcome::Error;
  a.message = std::move(message) + "\n" + KemuAppArgs::Usage();
  return a;
}

}  // namespace

const char* KemuAppArgs::Usage() {
  return "usage: kemu [--frames N] [--data-dir DIR] [--track FILE [--track-speed X]] [--offline] [--help]\n"
         "  --frames N      stop after N frames (N >= 0) and exit 0\n"
         "  --data-dir DIR  folder for the files that outlive a run (forensic log, session state, preferences)\n"
         "  --track FILE    replay a recorded walk (CSV lat,lon[,accuracy][,seconds] or GPX) as the\n"
         "                  device position and open the map scene\n"
         "  --track-speed X walk the track X times faster than it was recorded (1 to 20; default 1)\n"
         "  --offline       run as a device without network (nothing is sent off this machine)\n"
         "  --help          show this text\n";
}

// Option names and values are quoted cut short and escaped, so the message is
// one readable line whatever was typed or pasted.
KemuAppArgs KemuAppArgs::Parse(const std::vector<std::string>& args) {
  KemuAppArgs out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.outcome = Outcome::Help;
      out.message = Usage();
      return out;
    }
    if (a == "--offline") {
      out.options.offline = true;
      continue;
    }
    if (a != "--frames" && a != "--data-dir" && a != "--track" && a != "--track-speed")
      return Error("kemu: unknown option " + engine::QuotedExcerpt(a) + ".");
    if (i + 1 >= args.size()) return Error("kemu: option " + engine::QuotedExcerpt(a) + " needs a value.");
    const std::string& v = args[++i];
    if (a == "--track-speed") {
      double x = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
      if (ec != std::errc() || end != v.data() + v.size() || !(x >= 1 && x <= 20))
        return Error("kemu: --track-speed needs a number from 1 to 20 (got " + engine::QuotedExcerpt(v) + ").");
      out.options.trackSpeed = x;
      continue;
    }
    if (a == "--track") {
      if (v.empty()) return Error("kemu: --track needs a file name.");
      out.options.trackPath = v;
      continue;
    }
    if (a == "--data-dir") {
      if (v.empty()) return Error("kemu: --data-dir needs a folder name.");
      out.options.dataDir = v;
      continue;
    }
    long long n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 0)
      return Error("kemu: --frames needs a whole number of frames, 0 or more (got " + engine::QuotedExcerpt(v) + ").");
    out.options.frames = n;
  }
  return out;
}

}  // namespace kemu
