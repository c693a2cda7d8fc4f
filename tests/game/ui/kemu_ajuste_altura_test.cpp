// The card fitter over a document whose card text is measured with the
// font: the 1 px tolerance, stepping to the last level, freezing, restarts,
// and a card that stops fitting when its text grows.

#include "game/ui/kemu_ajuste_altura.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/document/scroll_view.h"
#include "tests/engine/ui/document/document_world.h"

namespace kemu {
namespace {

using engine::test::DocumentWorld;

// Members are initialised in declaration order: the document needs the world, the two references
// are looked up in the document, and the fitter takes both parts. Reordering them would hand Crear
// references that are not set yet.
struct KemuAjusteAlturaTest : ::testing::Test {
  DocumentWorld w;
  engine::UIDocument* d = w.AddDocument("tarjeta", "tarjeta");
  engine::ScrollView& marco = static_cast<engine::ScrollView&>(DocumentWorld::Q(d, "marco"));
  engine::VisualElement& tarjeta = DocumentWorld::Q(d, "tarjeta");
  std::unique_ptr<KemuAjusteAltura> ajuste = KemuAjusteAltura::Crear(&marco, &tarjeta);
  std::vector<int> subidas;

  void SetUp() override {
    ASSERT_NE(ajuste, nullptr);
    // Subscribed before the first frames, so a rise during the initial layout would be recorded
    // too and would break the tests that expect an empty list.
    ajuste->NivelSubio().Subscribe([this](int nivel) { subidas.push_back(nivel); });
    w.world().StepFrames(5);
  }
  float Contenido() { return marco.contentContainer().worldBound().height; }
  // Sets the scroll view's height (it has no padding: the viewport's too)
  // and lets a few layout passes go by.
  void Ventana(float alto) {
    marco.style().height = alto;
    w.world().StepFrames(8);
  }
  std::vector<bool> Clases() {
    return {tarjeta.ClassListContains("fit-1"), tarjeta.ClassListContains("fit-2"),
            tarjeta.ClassListContains("fit-3")};
  }
};

TEST_F(KemuAjusteAlturaTest, NeedsBothPartsAndHidesTheScrollers) {
  EXPECT_EQ(KemuAjusteAltura::Crear(nullptr, &tarjeta), nullptr);
  EXPECT_EQ(KemuAjusteAltura::Crear(&marco, nullptr), nullptr);
  EXPECT_EQ(marco.verticalScrollerVisibility(), engine::ScrollerVisibility::Hidden);
  EXPECT_EQ(marco.horizontalScrollerVisibility(), engine::ScrollerVisibility::Hidden);
  EXPECT_EQ(ajuste->Nivel(), 0);
}

TEST_F(KemuAjusteAlturaTest, OnePixelOverStaysHalfMoreRisesOnce) {
  const float alto = Contenido();
  ASSERT_GT(alto, 50);
  Ventana(alto - 1);
  EXPECT_EQ(ajuste->Nivel(), 0);
  EXPECT_TRUE(subidas.empty());

  // The fitter tolerates 1 px of overflow. The previous window cut off exactly that much; this one
  // cuts off 1.5 px, so the level goes from 0 to 1, and the shorter text ends the climb there.
  Ventana(alto - 1.5f);
  EXPECT_EQ(ajuste->Nivel(), 1) << "the smaller font of level 1 fits";
  EXPECT_EQ(subidas, std::vector<int>{1});
  EXPECT_EQ(Clases(), (std::vector<bool>{true, false, false}));
  EXPECT_LE(Contenido(), alto - 1.5f + 1);
}

TEST_F(KemuAjusteAlturaTest, StepsLevelByLevelAndStopsAtThree) {
  // At 20 px the card overflows at every level, so one call climbs through all three within its 8
  // frames. The classes replace each other: only fit-3 is left at the end.
  Ventana(20);
  EXPECT_EQ(ajuste->Nivel(), KemuAjusteAltura::NivelMaximo);
  EXPECT_EQ(subidas, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Clases(), (std::vector<bool>{false, false, true}));
  // An even smaller window raises no fourth event, since the level is already at its maximum.
  Ventana(10);
  EXPECT_EQ(subidas.size(), 3u);
}

TEST_F(KemuAjusteAlturaTest, FrozenChangesNothingAndTheNextChangeAfterThawingResumes) {
  ajuste->Congelado = true;
  Ventana(20);
  EXPECT_EQ(ajuste->Nivel(), 0);
  ajuste->Congelado = false;
  w.world().StepFrames(8);
  EXPECT_EQ(ajuste->Nivel(), 0) << "nothing changed since thawing";
  // The window goes to 21 and not 20 because a measurement needs a change of size; setting the
  // same height again would leave the level at 0.
  Ventana(21);
  EXPECT_EQ(ajuste->Nivel(), 3);
}

TEST_F(KemuAjusteAlturaTest, ReiniciarClampsTheLevel) {
  ajuste->Reiniciar(7);
  EXPECT_EQ(ajuste->Nivel(), 3);
  EXPECT_EQ(Clases(), (std::vector<bool>{false, false, true}));
  ajuste->Reiniciar(-2);
  // The window was not shrunk in this test, so the card fits and these frames must leave the
  // restarted level at 0.
  w.world().StepFrames(8);
  EXPECT_EQ(ajuste->Nivel(), 0);
  EXPECT_EQ(Clases(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(subidas.empty()) << "a restart is not a rise";
}

TEST_F(KemuAjusteAlturaTest, ALargerFontMakesAFittingCardRise) {
  Ventana(Contenido() + 20);
  EXPECT_EQ(ajuste->Nivel(), 0);
  // The window keeps its height here; only the card's content grows, past the 20 px of slack.
  tarjeta.AddToClassList("grande");
  w.world().StepFrames(8);
  EXPECT_GE(ajuste->Nivel(), 1);
  EXPECT_EQ(subidas.front(), 1);
}

TEST_F(KemuAjusteAlturaTest, OutlivingItsScrollViewIsHarmless) {
  ajuste->Reiniciar(0);
  // The fitter outlives the elements it was given. Both a later restart and its destruction must
  // cope with that, and marco and tarjeta must not be used from here on.
  d->gameObject().engine().Destroy(&d->gameObject());
  w.world().StepFrames(3);
  ajuste->Reiniciar(2);
  ajuste.reset();
}

}  // namespace
}  // namespace kemu
