// Text measurement with the shipped DejaVu faces: a dialogue-length paragraph
// laid out from scratch (a text that just changed), and the same text asked
// for again, as layout does every frame for a label that did not change.

#include <benchmark/benchmark.h>

#include "bench/bench_engine.h"
#include "engine/ui/text/text_measure.h"

namespace {

const char* const kParagraph =
    "<b>Nubaro:</b> \xC2\xA1Hola! Bienvenido al casco antiguo de M\xC3\xB3naco. Sigue las calles hasta el "
    "<color=#FFAA00>Palacio del Pr\xC3\xADncipe</color>, donde la guardia cambia cada d\xC3\xAD" "a a las "
    "<size=120%>once y cincuenta y cinco</size>. \xC2\xBFListo para la aventura?";

engine::TextMeasureStyle DialogueStyle() {
  engine::TextMeasureStyle style;
  style.fontSize = 36;
  style.wrapWidth = 900;
  return style;
}

void BM_MeasureParagraph(benchmark::State& state) {
  kemu::bench::BenchEngine bench;
  const engine::TextMeasureStyle style = DialogueStyle();
  for (auto _ : state) benchmark::DoNotOptimize(engine::MeasureText(kParagraph, style));
}
BENCHMARK(BM_MeasureParagraph);

void BM_SteadyParagraphSize(benchmark::State& state) {
  kemu::bench::BenchEngine bench;
  const engine::TextMeasureStyle style = DialogueStyle();
  engine::MeasureTextSize(kParagraph, style);
  for (auto _ : state) benchmark::DoNotOptimize(engine::MeasureTextSize(kParagraph, style));
}
BENCHMARK(BM_SteadyParagraphSize);

}  // namespace
