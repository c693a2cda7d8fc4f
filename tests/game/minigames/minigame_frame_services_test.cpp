// The progress badge, the theme request and the music bus.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/minigames/minigame_music_bus.h"
#include "game/minigames/minigame_progress.h"
#include "game/minigames/minigame_theme_request.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// The services are used through static calls, with no object to create. The fixture only gives
// each test its own world.
struct MinigameFrameServicesTest : ::testing::Test {
  test::TestWorld w;
};

// Current and total are clamped to 0 separately: -4 of 3 becomes 0 of 3, and -1 of -3 becomes 0 of
// 0. A call without a label gets the default one.
TEST_F(MinigameFrameServicesTest, ProgressClampsAndFallsBackToTheDefaultLabel) {
  struct Case {
    int current, total;
    const char* key;
    int wantCurrent, wantTotal;
    const char* wantKey;
  };
  const Case cases[] = {
      {2, 5, "minijuego.ronda_de", 2, 5, "minijuego.ronda_de"},
      {-1, -3, "", 0, 0, "minijuego.nivel_de"},
      {-4, 3, "minijuego.nivel_de", 0, 3, "minijuego.nivel_de"},
  };
  int changes = 0;
  MinigameProgress::OnChanged().Subscribe([&] { ++changes; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << "/" << c.total << " " << c.key);
    // Counting from here ties the check to this row alone: one Set, one notification.
    const int before = changes;
    MinigameProgress::Set(c.current, c.total, c.key);
    EXPECT_EQ(MinigameProgress::Current(), c.wantCurrent);
    EXPECT_EQ(MinigameProgress::Total(), c.wantTotal);
    EXPECT_EQ(MinigameProgress::LabelKey(), c.wantKey);
    EXPECT_EQ(changes, before + 1);
  }
}

// Clear and Reiniciar both zero the numbers and keep the label. Clear also notifies, hence 2
// changes after one Set and one Clear, while Reiniciar removes the listeners.
TEST_F(MinigameFrameServicesTest, ProgressClearAndReiniciarKeepTheLabel) {
  int changes = 0;
  MinigameProgress::OnChanged().Subscribe([&] { ++changes; });
  MinigameProgress::Set(3, 4, "minijuego.ronda_de");
  MinigameProgress::Clear();
  EXPECT_EQ(MinigameProgress::Current(), 0);
  EXPECT_EQ(MinigameProgress::Total(), 0);
  EXPECT_EQ(MinigameProgress::LabelKey(), "minijuego.ronda_de");
  EXPECT_EQ(changes, 2);

  MinigameProgress::Set(1, 2, "minijuego.ronda_de");
  MinigameProgress::Reiniciar();
  EXPECT_EQ(MinigameProgress::Total(), 0);
  EXPECT_EQ(MinigameProgress::LabelKey(), "minijuego.ronda_de");
  EXPECT_TRUE(MinigameProgress::OnChanged().Empty());
}

// An empty id and Clear leave the same state, so a reader has a single "nothing asked" value to
// test for.
TEST_F(MinigameFrameServicesTest, ThemeRequestStoresAnEmptyIdAsNone) {
  MinigameThemeRequest::Set("cantina");
  EXPECT_EQ(MinigameThemeRequest::Pending(), std::optional<std::string>("cantina"));
  MinigameThemeRequest::Set("");
  EXPECT_EQ(MinigameThemeRequest::Pending(), std::nullopt);
  // Set again so that Clear has something to remove.
  MinigameThemeRequest::Set("nubaro");
  MinigameThemeRequest::Clear();
  EXPECT_EQ(MinigameThemeRequest::Pending(), std::nullopt);
}

// The time reaches listeners unchanged, which is why an exact float comparison works. Reiniciar
// drops the listener, so the later 1.0 is not heard and the count stays at 1.
TEST_F(MinigameFrameServicesTest, MusicBusPassesTheFadeTimeUntilReiniciar) {
  MinigameMusicBus::Desvanecer(0.35f);  // nobody listens: nothing happens
  std::vector<float> heard;
  MinigameMusicBus::OnDesvanecer().Subscribe([&](float s) { heard.push_back(s); });
  MinigameMusicBus::Desvanecer(0.35f);
  EXPECT_EQ(heard, (std::vector<float>{0.35f}));
  MinigameMusicBus::Reiniciar();
  MinigameMusicBus::Desvanecer(1.0f);
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace kemu
