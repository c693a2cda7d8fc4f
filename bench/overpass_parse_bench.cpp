// Reading a large Overpass answer: every walkable way of the Monaco extract
// (2.5 MB), the worst a download around the player could bring and more.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/routes/overpass_xml.h"

namespace {

const std::string& AllWalkable() {
  static const std::string text = [] {
    std::ifstream in(std::string(KEMU_SHARED_DATA_DIR) + "/overpass/monaco-all-walkable.osm", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

void BM_ParseOverpassAllWalkable(benchmark::State& state) {
  const std::string& text = AllWalkable();
  if (text.empty()) {
    state.SkipWithError("monaco-all-walkable.osm is missing");
    return;
  }
  for (auto _ : state) {
    kemu::OverpassParseResult r = kemu::ParseOverpassXml(text);
    benchmark::DoNotOptimize(r.polylines.data());
    if (!r.ok()) state.SkipWithError(r.error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["ways"] = 2673;
}

}  // namespace

BENCHMARK(BM_ParseOverpassAllWalkable)->Unit(benchmark::kMillisecond);
