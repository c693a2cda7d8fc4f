// Reading a large Overpass answer: every walkable way of the Monaco extract
// (2.5 MB), the worst a download around the player could bring and more.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_data.h"
#include "game/routes/overpass_xml.h"

namespace {

const std::string& AllWalkable() {
  static const std::string text = kemu::bench::ReadBenchData("overpass/monaco-all-walkable.osm");
  return text;
}

void BM_ParseOverpassAllWalkable(benchmark::State& state) {
  const std::string& text = AllWalkable();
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
