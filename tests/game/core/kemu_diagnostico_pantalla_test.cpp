/*
 * Drives the diagnostic overlay: switching it on and off, the text it builds from the previous
 * session and the current memory, and the three presses that hide it. The static Configurar
 * creates or removes a single persistent object, and the tests reach it through Instancia.
 * Readings are scripted in the engine's memory sampler and appear in the text as frames are
 * stepped. Presses are tried both by calling Pulsar directly and by injecting touches and clicks
 * that take effect on the next step.
 */
#include "game/core/kemu_diagnostico_pantalla.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

struct KemuDiagnosticoPantallaTest : ::testing::Test {
  test::CoreWorld w;
  void SetUp() override { w.Boot(); }
  // A screen point (origin bottom left) inside the panel.
  engine::Vector2 EnElPanel() const { return {540, 2340 - (0.55f * 2340 + 20)}; }
};

TEST_F(KemuDiagnosticoPantallaTest, ConfigurarCreatesAndDestroysThePersistentOverlay) {
  KemuDiagnosticoPantalla::Configurar(true);
  KemuDiagnosticoPantalla* d = KemuDiagnosticoPantalla::Instancia();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->gameObject().name(), "KemuDiagnosticoPantalla");
  EXPECT_TRUE(d->gameObject().scene()->isPersistent());
  KemuDiagnosticoPantalla::Configurar(true);
  EXPECT_EQ(w.engine().FindObjectsOfType<KemuDiagnosticoPantalla>().size(), 1u);
  KemuDiagnosticoPantalla::Configurar(false);
  // Activo changes at once, but the object itself is gone after the next step.
  EXPECT_FALSE(KemuDiagnosticoPantalla::Activo());
  w.world().Step();
  EXPECT_EQ(w.engine().Find("KemuDiagnosticoPantalla"), nullptr);
}

TEST_F(KemuDiagnosticoPantallaTest, ShowsThePreviousRunAndMeasuresOnceASecond) {
  engine::MemorySample s;
  s.valid = true;
  s.pssKB = 200 * 1024;
  s.availableKB = 900 * 1024;
  w.engine().memorySampler().Script(s);
  KemuDiagnosticoPantalla::Configurar(true);
  auto& d = *KemuDiagnosticoPantalla::Instancia();
  w.world().Step();
  EXPECT_EQ(d.cabecera, "CIERRE ANTERIOR: estadoAnterior=(primera vez)");
  EXPECT_NE(d.vivo.find("PSS=200MB  libre=900MB  umbral=0MB  sistemaBajo=False"), std::string::npos) << d.vivo;
  EXPECT_NE(d.vivo.find("tiles=-1 a 0px"), std::string::npos) << d.vivo;
  // The source turns invalid now, yet the text must keep the old figure until the next reading is
  // due.
  s.valid = false;
  w.engine().memorySampler().Script(s);
  w.world().StepFor(0.5);
  EXPECT_NE(d.vivo.find("PSS=200MB"), std::string::npos) << "not measured again within the second";
  // 1.1 seconds have passed by now, so a new reading has been taken and the invalid sample shows.
  w.world().StepFor(0.6);
  EXPECT_NE(d.vivo.find("PSS=(no disponible en Editor)"), std::string::npos) << d.vivo;
  EXPECT_EQ(d.Texto().rfind("== DIAGNOSTICO KEMU (captura esta pantalla) ==\nCIERRE ANTERIOR: ", 0), 0u);
}

TEST_F(KemuDiagnosticoPantallaTest, PanelGeometryAndThreeTapsToHide) {
  KemuDiagnosticoPantalla::Configurar(true);
  auto& d = *KemuDiagnosticoPantalla::Instancia();
  // The screen is 1080 x 2340: a margin of 10 on both sides leaves a width of 1060. Heights are
  // fractions of the screen, not fixed pixels.
  const engine::Rect p = d.Panel();
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.y, 0.55f * 2340);
  EXPECT_FLOAT_EQ(p.width, 1060);
  EXPECT_FLOAT_EQ(p.height, 0.24f * 2340);
  EXPECT_FLOAT_EQ(d.AreaTexto().x, 18);
  EXPECT_EQ(d.TamanoFuente(), 33);
  // 2300 from the bottom is 40 from the top, well above the panel's edge at 1287.
  EXPECT_FALSE(d.Pulsar({540, 2300})) << "outside the panel";
  EXPECT_TRUE(d.Pulsar(EnElPanel()));
  EXPECT_TRUE(d.Pulsar(EnElPanel()));
  EXPECT_TRUE(KemuDiagnosticoPantalla::Activo());
  EXPECT_TRUE(d.Pulsar(EnElPanel()));
  EXPECT_FALSE(KemuDiagnosticoPantalla::Activo());
  // The same object is used again with its three presses still counted, so a single further press
  // is enough to hide it.
  KemuDiagnosticoPantalla::Configurar(true);
  EXPECT_TRUE(d.Pulsar(EnElPanel()));
  EXPECT_FALSE(KemuDiagnosticoPantalla::Activo()) << "the count is never reset";
}

TEST_F(KemuDiagnosticoPantallaTest, PressesThroughTheEngineInputHideIt) {
  KemuDiagnosticoPantalla::Configurar(true);
  auto& d = *KemuDiagnosticoPantalla::Instancia();
  engine::Input& input = engine::Input::For(w.engine());
  input.mouseAsTouch = true;  // the mouse's finger is the same press as its button
  const engine::Vector2 fuera{540, 2300};
  input.InjectTouch(1, engine::TouchPhase::Began, fuera);
  w.world().Step();
  EXPECT_EQ(d.toques(), 0) << "a press outside the panel";
  // The first finger is lifted before the second lands, so there is a single press to judge in the
  // next frame.
  input.InjectTouch(1, engine::TouchPhase::Ended, fuera);
  input.InjectTouch(2, engine::TouchPhase::Began, EnElPanel());
  w.world().Step();
  // The finger moves but stays inside the panel and is held over several frames. Counting by frame
  // instead of by the start of a touch would hide the overlay here.
  input.InjectTouch(2, engine::TouchPhase::Moved, EnElPanel() + engine::Vector2{5, 5});
  w.world().StepFor(0.1);
  EXPECT_EQ(d.toques(), 1) << "a held finger is one press";
  input.InjectTouch(2, engine::TouchPhase::Ended, EnElPanel());
  input.InjectMouseMove(EnElPanel());
  // Press and release arrive within one frame, so the click must be noticed although the button is
  // already up again.
  input.InjectMouseButton(engine::MouseButton::Left, true);
  input.InjectMouseButton(engine::MouseButton::Left, false);
  w.world().Step();
  EXPECT_EQ(d.toques(), 2) << "a click counts once, also while it drives a finger";
  EXPECT_TRUE(KemuDiagnosticoPantalla::Activo());
  input.InjectTouch(3, engine::TouchPhase::Began, EnElPanel());
  w.world().Step();
  EXPECT_FALSE(KemuDiagnosticoPantalla::Activo()) << "the third press hides it";
}

}  // namespace
}  // namespace kemu
