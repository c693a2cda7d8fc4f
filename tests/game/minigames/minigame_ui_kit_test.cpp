/*
 * Checks the chrome that floats over a minigame: its close button, its score lines and its
 * segmented progress badge. The fixture writes a small resource folder, boots a world on it and
 * creates the chrome, and the tests then change the shared score and progress state, whose change
 * events the chrome listens to. Results are read back from the chrome's object tree by object
 * name. Some effects, such as the removal of old segments, show only after a world step, so the
 * place of each step matters.
 */
#include "game/minigames/minigame_ui_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/text_metrics.h"
#include "game/core/game_manager.h"
#include "game/core/kemu_brand_colors.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_session_score.h"
#include "tests/game/core/core_test_world.h"
#include "tests/support/temp_folder.h"

namespace kemu {
namespace {

// A string table of its own, with a best line too long for its badge, and the
// shipped fonts it is measured with.
struct MinigameChromeTest : ::testing::Test {
  // Members are destroyed in reverse order: the chrome goes first, then the world, and last the
  // folder that the world reads from.
  test::TempFolder res;
  std::optional<test::CoreWorld> w;
  std::unique_ptr<MinigameUIKit::ChromeHandle> chrome;
  // Counts the calls of the close callback given to CreateChrome.
  int cerrado = 0;

  // The table and the fonts must be on disk before the world is built, because its options point
  // at this folder as the resources root.
  void SetUp() override {
    test::WriteFile(res.path() + "/KeMuLocalization/UI/minijuego.json", R"([
      {"key": "minijuego.puntaje_actual", "es": "Puntos {0}"},
      {"key": "minijuego.mejor_puntaje", "es": "Tu mejor puntaje de todos los tiempos: {0}"},
      {"key": "minijuego.nivel_de", "es": "{0}/{1}"}
    ])");
    std::filesystem::create_directories(res.path() + "/fonts");
    for (const char* font : {"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"})
      std::filesystem::copy_file(std::string(KEMU_SOURCE_DIR) + "/resources" + font, res.path() + font);
    test::CoreWorldOptions o;
    o.resourcesRoot = res.path();
    w.emplace(o);
    // A second scene, needed only so that a test can leave the first one.
    w->AddScene("Otra");
    w->Boot();
    chrome = MinigameUIKit::CreateChrome([this] { ++cerrado; });
  }
  engine::GameObject* Find(const std::string& name) const { return Find(*chrome->Root(), name); }
  // Depth-first search that tests an object before its children, so the first match in tree order
  // wins; it gives null when no name matches.
  static engine::GameObject* Find(engine::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (engine::Transform* t : o.transform().children())
      if (engine::GameObject* found = Find(t->gameObject(), name)) return found;
    return nullptr;
  }
  // The name must exist under the chrome and carry a Text, since neither lookup is checked.
  engine::Text& TextOf(const std::string& name) const { return *Find(name)->GetComponent<engine::Text>(); }
  // Returns the row's direct children in order. Segments already replaced are still among them
  // until the frame ends.
  std::vector<engine::GameObject*> Segments() const {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : Find("Segments")->transform().children()) out.push_back(&t->gameObject());
    return out;
  }
};

TEST_F(MinigameChromeTest, FloatsAboveTheMinigameAcrossScenesUntilDestroyed) {
  ASSERT_NE(chrome->Root(), nullptr);
  EXPECT_EQ(chrome->Root()->name(), "MinigameChromeCanvas");
  EXPECT_EQ(chrome->Root()->GetComponent<engine::Canvas>()->sortingOrder, 1000);
  w->engine().scenes().LoadSceneAsync("Otra");
  w->world().StepFrames(3);
  ASSERT_EQ(w->activeScene(), "Otra");
  ASSERT_NE(chrome->Root(), nullptr) << "it belongs to no minigame scene";

  Find("CloseButton")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(cerrado, 1);

  chrome->Destroy();
  // The second call must do nothing, so an owner may destroy the chrome twice.
  chrome->Destroy();
  EXPECT_EQ(chrome->Root(), nullptr);
  // Empty events prove that the chrome removed its own handlers; one left behind would be called
  // with the chrome gone.
  EXPECT_TRUE(MinigameSessionScore::OnChanged().Empty());
  EXPECT_TRUE(MinigameProgress::OnChanged().Empty());
  MinigameSessionScore::Add(3);  // nobody listens, nothing breaks
  w->world().Step();
}

TEST_F(MinigameChromeTest, ScoreLinesFollowTheScoreAndCutALongBest) {
  MinigameSessionScore::Add(12);
  EXPECT_EQ(TextOf("CurrentText").text, "Puntos 12");
  const engine::Text& best = TextOf("BestText");
  // The text property keeps the full line; only shownText() is cut to the badge.
  EXPECT_EQ(best.text, "Tu mejor puntaje de todos los tiempos: 12");
  const std::string shown = best.shownText();
  // The three bytes are the UTF-8 form of the ellipsis character, so the cut line must end with
  // it.
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  // The width is measured with the ellipsis included, in the label's own style, so the whole shown
  // line has to fit.
  EXPECT_LE(engine::MeasureText(shown, engine::MeasureStyleOf(best)).width, best.rectTransform()->CanvasRect().width);
  EXPECT_EQ(TextOf("CurrentText").shownText(), "Puntos 12") << "a line that fits is shown whole";
}

TEST_F(MinigameChromeTest, ScoreChangesPunchTheCurrentLineOnTheHost) {
  ASSERT_NE(GameManager::Instance(), nullptr);
  const engine::Transform& line = Find("CurrentText")->transform();
  int punches = 0;
  auto Event = [&](int score) {
    // The event is raised directly, without changing the stored score, which lets the same value
    // arrive several times.
    MinigameSessionScore::OnChanged().Invoke(score);
    w->world().Step();
    if (line.localScale().x > 1) ++punches;
    // The wait lets a punch return to scale 1, so each event is judged from rest.
    w->world().StepFor(0.3);
    EXPECT_FLOAT_EQ(line.localScale().x, 1);
  };
  for (int score : {5, 5, 5, 10}) Event(score);
  // Of 5, 5, 5, 10 only the first 5 and the 10 bring a new value; the two repeats must leave the
  // line still.
  EXPECT_EQ(punches, 2);
}

TEST_F(MinigameChromeTest, ProgressBadgeShowsTheStepsAsSegments) {
  const engine::Color faint{1, 1, 1, 0.25f};
  // The current step counts from zero, so 0 of 5 reads 1/5 with the first segment orange and the
  // rest faint. A step past the end is held at the last one: 7 of 5 reads 5/5, with four finished
  // segments in yellow and the fifth in orange.
  struct Caso {
    int current, total;
    const char* label;
    std::vector<engine::Color> colours;
  } casos[] = {
      {0, 5, "1/5", {KeMuBrandColors::Naranja, faint, faint, faint, faint}},
      {7, 5, "5/5", std::vector<engine::Color>(4, KeMuBrandColors::Amarillo)},
  };
  casos[1].colours.push_back(KeMuBrandColors::Naranja);
  EXPECT_FALSE(Find("ProgressBadge")->activeSelf()) << "no progress yet";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.label);
    MinigameProgress::Set(c.current, c.total, MinigameProgress::LabelKeyPorDefecto);
    // Besides updating the badge, this step clears the segments of the previous case, which would
    // otherwise be counted below.
    w->world().Step();
    EXPECT_TRUE(Find("ProgressBadge")->activeSelf());
    EXPECT_EQ(TextOf("Label").text, c.label);
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), c.colours.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i]->name(), "Seg" + std::to_string(i + 1));
      EXPECT_EQ(segments[i]->GetComponent<engine::Image>()->color, c.colours[i]);
    }
  }
  // A total of zero means there is no progress to show, so the badge is hidden while its five
  // segments stay in place.
  MinigameProgress::Set(2, 0, MinigameProgress::LabelKeyPorDefecto);
  w->world().Step();
  EXPECT_FALSE(Find("ProgressBadge")->activeSelf());
  EXPECT_EQ(Segments().size(), 5u) << "hidden, not destroyed";
}

TEST_F(MinigameChromeTest, OldSegmentsAreNeverLaidOutWithTheNewOnes) {
  MinigameProgress::Set(1, 5, MinigameProgress::LabelKeyPorDefecto);
  // Both calls fall in the same frame, so the row holds five old children followed by three new
  // ones.
  MinigameProgress::Set(2, 3, MinigameProgress::LabelKeyPorDefecto);
  const auto segments = Segments();
  ASSERT_EQ(segments.size(), 8u) << "the five old ones go at the end of the frame";
  const engine::Rect row = Find("Segments")->GetComponent<engine::RectTransform>()->CanvasRect();
  EXPECT_FLOAT_EQ(row.width, 430 - 200 - 24);
  // The first new segment must start at the row's left edge, which holds only if the old ones take
  // no space. With a row 206 wide and two gaps of 6, each new segment is 194 / 3, about 64.67, and
  // the next one starts 6 after its end.
  float left = row.x;
  for (std::size_t i = 5; i < 8; ++i) {
    const engine::Rect seg = segments[i]->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_NEAR(seg.x, left, 1e-3);
    EXPECT_NEAR(seg.width, (row.width - 2 * 6) / 3, 1e-3);
    left = seg.xMax() + 6;
  }
  w->world().Step();
  EXPECT_EQ(Segments().size(), 3u);
}

}  // namespace
}  // namespace kemu
