// kemu-route's standard input, in both of its modes, over a small street
// network: any line is answered or reported, and the tool always ends with one
// of its exit statuses. The tool's own main() runs here, renamed by the build.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

int KemuRouteMain(int argc, char** argv);

namespace {

namespace fs = std::filesystem;

// An L-shaped street and a separate one; 43.73,7.42 lies 8 m off the first,
// so that a route from there to there is found.
constexpr const char* kNetwork =
    "v1 43.7290 7.4170 43.7335 7.4290\n"
    "43.7295000,7.4201000 43.7310000,7.4201000 43.7310000,7.4210000\n"
    "43.7300000,7.4260000 43.7302000,7.4260000\n";

// The network file, removed when the process ends.
class NetworkFile {
 public:
  NetworkFile() : path_((fs::temp_directory_path() / "kemu-route-fuzz-XXXXXX").string()) {
    const int fd = mkstemp(path_.data());
    fuzzing::Require(fd >= 0, "a temporary network file can be made");
    close(fd);
    std::ofstream(path_, std::ios::binary) << kNetwork;
  }
  ~NetworkFile() { fs::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

int Run(std::vector<std::string> args, std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream sink;
  std::streambuf* const cin = std::cin.rdbuf(in.rdbuf());
  std::streambuf* const cout = std::cout.rdbuf(sink.rdbuf());
  std::streambuf* const cerr = std::cerr.rdbuf(sink.rdbuf());
  std::cin.clear();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = KemuRouteMain(static_cast<int>(args.size()), argv.data());
  std::cin.rdbuf(cin);
  std::cout.rdbuf(cout);
  std::cerr.rdbuf(cerr);
  std::cin.clear();
  std::cout.clear();
  std::cerr.clear();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const NetworkFile network;
  const std::string_view input = fuzzing::AsText(data, size);
  const int csv = Run({"kemu-route", network.path()}, input);
  fuzzing::Require(csv == 0 || csv == 1, "route lines end in status 0 or 1");
  const int legs = Run({"kemu-route", "--legs", "--baked-utc", "2024-01-01T00:00:00Z", network.path()}, input);
  fuzzing::Require(legs == 0 || legs == 1, "leg lines end in status 0 or 1");
  return 0;
}
