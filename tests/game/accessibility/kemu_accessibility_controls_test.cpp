// The controls pass of the accessibility runtime: the tap haptic on every
// button, the darker brand shade under light labels, and touch zones widened
// to 48 dp, checked through the UI hit test a tap goes through.

#include <gtest/gtest.h>

#include "engine/device/device_info.h"
#include "engine/device/vibrator.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "engine/ui/canvas/slider.h"
#include "engine/ui/canvas/toggle.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "game/accessibility/kemu_accessibility_runtime.h"
#include "game/core/kemu_brand_colors.h"
#include "game/core/kemu_haptics.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::Color;
using engine::RaycastPadding;
using engine::Vector2;
using test::TestWorld;

constexpr float kPantallaAncho = 1080, kPantallaAlto = 2400;

// A screen-space canvas over a phone screen of a chosen density (pixels per
// dp) and canvas scale, and the runtime, made as the start hook makes it.
class Escena {
 public:
  // The defaults give a screen-space canvas at scale 1. The runtime is made last, once the screen,
  // its density and the canvas are in place.
  explicit Escena(float pxPorDp = 2.625f, float escalaCanvas = 1, bool mundo = false)
      : pxPorDp_(pxPorDp), escala_(escalaCanvas) {
    engine::Engine& e = w_.engine();
    e.device().SetScreenSize(static_cast<int>(kPantallaAncho), static_cast<int>(kPantallaAlto));
    // One dp is one pixel at 160 dots per inch, so 2.625 px per dp makes 420.
    e.device().SetDotsPerInch(160 * pxPorDp);
    canvas_ = e.CreateObject("Canvas");
    auto* canvas = canvas_->AddComponent<engine::Canvas>();
    if (mundo) canvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas_->AddComponent<engine::CanvasScaler>()->scaleFactor = escalaCanvas;
    canvas_->AddComponent<engine::RectTransform>();
    KemuAccessibilityRuntime::Crear();
    runtime_ = KemuAccessibilityRuntime::Instance();
  }

  TestWorld& world() { return w_; }
  engine::Engine& engine() { return w_.engine(); }
  KemuAccessibilityRuntime& runtime() { return *runtime_; }
  engine::GameObject& canvas() { return *canvas_; }

  // Canvas units for `dp` on this screen.
  float Unidades(float dp) const { return dp * pxPorDp_ / escala_; }

  // A canvas inside the root canvas, covering it.
  engine::GameObject& CanvasAnidado() {
    // Makes a new nested canvas on each call, so two controls placed through two calls do not
    // share one.
    engine::GameObject* o = engine().CreateObject("Anidado", &canvas_->transform());
    o->AddComponent<engine::Canvas>();
    o->AddComponent<engine::RectTransform>()->StretchToParent();
    return *o;
  }

  // A control of `anchoDp` x `altoDp` with an image as its target graphic,
  // its centre `centroDp` from the screen's centre.
  template <typename T>
  T& Control(float anchoDp, float altoDp, Vector2 centroDp = {}, engine::GameObject* padre = nullptr) {
    engine::GameObject* o = engine().CreateObject("Control", &(padre ? padre : canvas_)->transform());
    auto* rect = o->AddComponent<engine::RectTransform>();
    // Sizes are set in canvas units: 32 dp at 2.625 px per dp and canvas scale 2 is 32 * 2.625 / 2
    // = 42 units.
    rect->SetSize({Unidades(anchoDp), Unidades(altoDp)});
    rect->anchoredPosition = {Unidades(centroDp.x), Unidades(centroDp.y)};
    auto* control = o->AddComponent<T>();
    control->targetGraphic = o->AddComponent<engine::Image>();
    return *control;
  }

  // The screen point `dp` from the screen's centre.
  Vector2 Punto(Vector2 dp) const {
    // Screen points are pixels, so the canvas scale plays no part here. At 2.625 px per dp, {22,
    // 0} is 540 + 57.75 = 597.75 across and 1200 up or down.
    return {kPantallaAncho / 2 + dp.x * pxPorDp_, kPantallaAlto / 2 + dp.y * pxPorDp_};
  }

 private:
  TestWorld w_;
  float pxPorDp_, escala_;
  engine::GameObject* canvas_ = nullptr;
  // Not refreshed when the runtime is destroyed or replaced. A test that does so must go through
  // KemuAccessibilityRuntime::Instance() from then on, not runtime().
  KemuAccessibilityRuntime* runtime_ = nullptr;
};

// The padding of a control's touch zone in dp (negative: wider than drawn).
struct PaddingDp {
  // Filled by position, so the order matters: {-2, 1, 0, 0} widens the left by 2 and narrows the
  // bottom by 1.
  float left, bottom, right, top;
};

// Needs a control with a target graphic. The comparison is made in canvas units, with a small
// tolerance for the rounding of the dp conversion.
void EsperaPadding(const Escena& escena, const engine::Selectable& control, PaddingDp dp) {
  const RaycastPadding& p = control.targetGraphic->raycastPadding;
  constexpr float kTol = 1e-3f;
  EXPECT_NEAR(p.left, escena.Unidades(dp.left), kTol);
  EXPECT_NEAR(p.bottom, escena.Unidades(dp.bottom), kTol);
  EXPECT_NEAR(p.right, escena.Unidades(dp.right), kTol);
  EXPECT_NEAR(p.top, escena.Unidades(dp.top), kTol);
}

RaycastPadding EnUnidades(const Escena& escena, PaddingDp dp) {
  return {escena.Unidades(dp.left), escena.Unidades(dp.bottom), escena.Unidades(dp.right), escena.Unidades(dp.top)};
}

enum class Tipo { Boton, Interruptor, Deslizador, BotonAnidado };

// A plain button leaves the switch and is made by the last return; a nested one gets a canvas of
// its own first.
engine::Selectable& Nuevo(Escena& escena, Tipo tipo, float ancho, float alto, Vector2 centro) {
  switch (tipo) {
    case Tipo::Interruptor:
      return escena.Control<engine::Toggle>(ancho, alto, centro);
    case Tipo::Deslizador:
      return escena.Control<engine::Slider>(ancho, alto, centro);
    case Tipo::BotonAnidado:
      return escena.Control<engine::Button>(ancho, alto, centro, &escena.CanvasAnidado());
    case Tipo::Boton:
      break;
  }
  return escena.Control<engine::Button>(ancho, alto, centro);
}

TEST(KemuAccessibilityControlsTest, SmallControlsGrowEvenlyToFortyEightDpWithinTheCap) {
  // Each axis shares what it lacks of 48 dp between its two sides: 32 dp lacks 16, so 8 each. At 4
  // dp it lacks 44, but the cap of 40 leaves 20 each. With authors' padding {-2, 1, 0, 0} a 32 dp
  // control has a zone 34 wide and 31 high, lacking 14 and 17; adding 7 and 8.5 per side gives -9,
  // -7.5, -7 and -8.5.
  const struct {
    const char* caso;
    Tipo tipo;
    float ancho, alto;   // dp
    PaddingDp autores;   // padding set by the screen's authors
    PaddingDp esperado;  // after the pass
  } casos[] = {
      {"32 dp icon", Tipo::Boton, 32, 32, {}, {-8, -8, -8, -8}},
      {"4 dp icon, capped at 40 dp in all", Tipo::Boton, 4, 4, {}, {-20, -20, -20, -20}},
      {"60 dp button", Tipo::Boton, 60, 60, {}, {}},
      {"wide and short", Tipo::Boton, 100, 20, {}, {0, -14, 0, -14}},
      {"authors' padding is the base", Tipo::Boton, 32, 32, {-2, 1, 0, 0}, {-9, -7.5f, -7, -8.5f}},
      {"toggle", Tipo::Interruptor, 32, 32, {}, {-8, -8, -8, -8}},
      {"in a nested canvas", Tipo::BotonAnidado, 32, 32, {}, {-8, -8, -8, -8}},
      {"slider", Tipo::Deslizador, 10, 10, {}, {}},
  };
  // At density 1 and scale 1 a dp, a pixel and a canvas unit are the same, so a mistaken
  // conversion would pass there. The other combinations bring it out.
  for (const float pxPorDp : {1.0f, 2.625f}) {
    for (const float escala : {1.0f, 2.0f}) {
      for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.caso << ", " << pxPorDp << " px/dp, canvas scale " << escala);
        Escena escena(pxPorDp, escala);
        engine::Selectable& control = Nuevo(escena, c.tipo, c.ancho, c.alto, {});
        // Set before the first pass, so that the runtime meets it as the authors' own padding and
        // not as a later change.
        control.targetGraphic->raycastPadding = EnUnidades(escena, c.autores);
        escena.runtime().ProcesarControles();
        EsperaPadding(escena, control, c.esperado);
        escena.runtime().ProcesarControles();
        EsperaPadding(escena, control, c.esperado);  // a second pass adds nothing
      }
    }
  }
}

TEST(KemuAccessibilityControlsTest, ATapInTheAddedZoneReachesTheControl) {
  for (const float pxPorDp : {1.0f, 2.625f}) {
    for (const float escala : {1.0f, 2.0f}) {
      SCOPED_TRACE(testing::Message() << pxPorDp << " px/dp, canvas scale " << escala);
      Escena escena(pxPorDp, escala);
      auto& boton = escena.Control<engine::Button>(32, 32);
      int clics = 0;
      boton.onClick.Subscribe([&] { ++clics; });
      // The drawn button ends 16 dp from its centre and the widened zone 24 dp from it, so 22 dp
      // falls in the margin and 26 dp beyond it.
      const Vector2 enElMargen = escena.Punto({16 + 6, 0}), fuera = escena.Punto({16 + 10, 0});
      EXPECT_FALSE(engine::UIHitTest::Tap(escena.engine(), enElMargen)) << "outside the drawn button";
      escena.runtime().ProcesarControles();
      EXPECT_TRUE(engine::UIHitTest::Tap(escena.engine(), enElMargen));
      EXPECT_TRUE(engine::UIHitTest::Tap(escena.engine(), escena.Punto({0, -16 - 6})));
      EXPECT_FALSE(engine::UIHitTest::Tap(escena.engine(), fuera)) << "beyond the 48 dp zone";
      // Counts just the two taps made inside the widened zone; the one before the pass and the one
      // too far out must not click.
      EXPECT_EQ(clics, 2);
    }
  }
}

TEST(KemuAccessibilityControlsTest, TheZoneFollowsLaterSizesAndGivesBackTheAuthorsPadding) {
  Escena escena;
  auto& boton = escena.Control<engine::Button>(32, 32);
  boton.targetGraphic->raycastPadding = EnUnidades(escena, {0, 0, 0, 2});
  auto* rect = boton.gameObject().GetComponent<engine::RectTransform>();
  escena.runtime().ProcesarControles();
  // The authors' top padding of 2 leaves a zone 30 dp high, which lacks 18: 9 per side makes the
  // bottom -9 and the top 2 - 9 = -7.
  EsperaPadding(escena, boton, {-8, -9, -8, -7});

  rect->SetSize({escena.Unidades(16), escena.Unidades(16)});  // shrunk
  escena.runtime().ProcesarControles();
  // Worked out from the authors' padding again, not from the widened one: 16 dp lacks 32 across,
  // and the 14 dp left in height lacks 34, so the top is 2 - 17 = -15.
  EsperaPadding(escena, boton, {-16, -17, -16, -15});

  // The 0.5 is in canvas units, not dp. The padding of the pass before must stay, on the width as
  // well, although 32 dp alone would ask for -8.
  rect->SetSize({escena.Unidades(32), 0.5f});  // below one canvas unit: left as it is
  escena.runtime().ProcesarControles();
  EsperaPadding(escena, boton, {-16, -17, -16, -15});

  rect->SetSize({escena.Unidades(60), escena.Unidades(60)});  // grown past 48 dp
  escena.runtime().ProcesarControles();
  // Nothing is lacking at 60 dp, so the zone must return to exactly what the authors set, without
  // a trace of the earlier widening.
  EsperaPadding(escena, boton, {0, 0, 0, 2});
}

TEST(KemuAccessibilityControlsTest, ControlsOutsideAScreenCanvasKeepTheirZone) {
  {
    SCOPED_TRACE("world-space canvas");
    Escena escena(2.625f, 1, true);
    // A 4 dp button would get -20 on each side in a screen canvas, so zero padding shows that it
    // was passed over.
    auto& boton = escena.Control<engine::Button>(4, 4);
    escena.runtime().ProcesarControles();
    EsperaPadding(escena, boton, {});
  }
  {
    SCOPED_TRACE("no canvas, no target graphic, a canvas scaled to nothing");
    Escena escena;
    // Made without a parent, so no canvas is found above it.
    engine::GameObject* suelto = escena.engine().CreateObject("Suelto");
    suelto->AddComponent<engine::RectTransform>()->SetSize({4, 4});
    auto* sinCanvas = suelto->AddComponent<engine::Button>();
    sinCanvas->targetGraphic = suelto->AddComponent<engine::Image>();
    auto& sinGrafico = escena.Control<engine::Button>(4, 4);
    // Nothing is checked on this button afterwards: the pass has to get through it without a
    // graphic to widen.
    sinGrafico.targetGraphic = nullptr;
    escena.runtime().ProcesarControles();
    EXPECT_EQ(sinCanvas->targetGraphic->raycastPadding, RaycastPadding{});

    // Added after the first pass, so the runtime first meets it when the canvas is already
    // flattened; a pass at normal scale would have widened it.
    auto& plano = escena.Control<engine::Button>(4, 4);
    escena.canvas().transform().SetLocalScale({0, 1, 1});
    escena.runtime().ProcesarControles();
    EXPECT_EQ(plano.targetGraphic->raycastPadding, RaycastPadding{});
  }
}

// A label for a button: its kind, its colour, and whether it sits hidden on a child.
enum class Etiqueta { Ninguna, Rica, Texto, RicaOscuraTextoClaro, RicaOculta };

// The child is created before the kind is looked at, so even Ninguna leaves an empty "Label"
// object under the button, without any text on it.
void PonEtiqueta(Escena& escena, engine::Button& boton, Etiqueta etiqueta, Color color) {
  engine::GameObject* hijo = escena.engine().CreateObject("Label", &boton.transform());
  switch (etiqueta) {
    case Etiqueta::Ninguna:
      return;
    case Etiqueta::Rica:
      hijo->AddComponent<engine::RichTextLabel>()->color = color;
      return;
    case Etiqueta::Texto:
      hijo->AddComponent<engine::Text>()->color = color;
      return;
    // Ignores the colour passed in: a white Text sits on the button itself and a dark rich label
    // on the child, so the outcome tells which of the two was consulted.
    case Etiqueta::RicaOscuraTextoClaro:
      boton.gameObject().AddComponent<engine::Text>()->color = Color::white();
      hijo->AddComponent<engine::RichTextLabel>()->color = Color(0.1f, 0.1f, 0.1f);
      return;
    case Etiqueta::RicaOculta:
      hijo->AddComponent<engine::RichTextLabel>()->color = color;
      hijo->SetActive(false);
      return;
  }
}

TEST(KemuAccessibilityControlsTest, BrandButtonsUnderLightLabelsTakeTheDarkerShadeOnce) {
  const Color blanco = Color::white(), oscuro{0.2f, 0.2f, 0.2f}, claroLimite{0.81f, 0.81f, 0.81f},
              grisMedio{0.79f, 0.79f, 0.79f};
  // Half transparent, so the cases also show that the darker shade replaces red, green and blue
  // but keeps the image's own alpha.
  const Color naranja = KeMuBrandColors::Naranja.withAlpha(0.5f);
  const Color naranjaOscuro = KemuAccessibilityRuntime::NaranjaBoton;
  const struct {
    const char* caso;
    Color imagen;
    Etiqueta etiqueta;
    Color texto;
    Color esperado;
  } casos[] = {
      {"brand orange, white label", naranja, Etiqueta::Rica, blanco, naranjaOscuro.withAlpha(0.5f)},
      {"second orange, white text", Color::FromBytes(219, 86, 15), Etiqueta::Texto, blanco, naranjaOscuro},
      {"teal", KeMuBrandColors::Azul, Etiqueta::Rica, blanco, KemuAccessibilityRuntime::AzulBoton},
      {"orange 10/255 off", Color::FromBytes(240, 80, 30), Etiqueta::Rica, blanco, naranjaOscuro},
      {"orange 13/255 off", Color::FromBytes(243, 90, 20), Etiqueta::Rica, blanco, Color::FromBytes(243, 90, 20)},
      {"label just light", naranja, Etiqueta::Rica, claroLimite, naranjaOscuro.withAlpha(0.5f)},
      {"label just not light", naranja, Etiqueta::Rica, grisMedio, naranja},
      {"dark label", naranja, Etiqueta::Rica, oscuro, naranja},
      {"the rich label counts first", naranja, Etiqueta::RicaOscuraTextoClaro, blanco, naranja},
      {"a hidden label counts", naranja, Etiqueta::RicaOculta, blanco, naranjaOscuro.withAlpha(0.5f)},
      {"no label", naranja, Etiqueta::Ninguna, blanco, naranja},
      {"brand yellow", KeMuBrandColors::Amarillo, Etiqueta::Rica, blanco, KeMuBrandColors::Amarillo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Escena escena;
    auto& boton = escena.Control<engine::Button>(60, 60);
    // The cast holds because Control gives each control an Image as its target graphic.
    auto* imagen = static_cast<engine::Image*>(boton.targetGraphic.get());
    imagen->color = c.imagen;
    // The label must be there before the first pass: a button is examined once, and one added
    // later would not be considered.
    PonEtiqueta(escena, boton, c.etiqueta, c.texto);
    escena.runtime().ProcesarControles();
    const Color despues = imagen->color;
    EXPECT_NEAR(despues.r, c.esperado.r, 1e-5f);
    EXPECT_NEAR(despues.g, c.esperado.g, 1e-5f);
    EXPECT_NEAR(despues.b, c.esperado.b, 1e-5f);
    // Compared exactly, unlike the other channels, because alpha has to come through untouched.
    EXPECT_EQ(despues.a, c.esperado.a);
    imagen->color = c.imagen;  // coloured again by its screen: examined once, left alone
    escena.runtime().ProcesarControles();
    EXPECT_EQ(imagen->color, c.imagen);
  }
}

TEST(KemuAccessibilityControlsTest, ContrastNeedsAnImageAsTheTargetGraphic) {
  Escena escena;
  auto& boton = escena.Control<engine::Button>(60, 60);
  auto* texto = boton.gameObject().AddComponent<engine::Text>();
  texto->color = KeMuBrandColors::Naranja;
  // Takes the place of the Image made by Control. The colour is a brand orange and the label is
  // white, so the kind of graphic is the one thing left to stop the recolouring.
  boton.targetGraphic = texto;
  PonEtiqueta(escena, boton, Etiqueta::Rica, Color::white());
  // Calls the contrast step directly for this button, so the rest of the controls pass has no part
  // in the result.
  escena.runtime().AplicarContraste(boton);
  EXPECT_EQ(texto->color, KeMuBrandColors::Naranja);
}

// Touch haptics fired so far, when the touch is the only pattern fired.
int Toques() { return KemuHaptics::UltimoPatron() == "Toque" ? KemuHaptics::Conteo() : 0; }

TEST(KemuAccessibilityControlsTest, EveryButtonTapGivesOneTouchHapticWhicheverGoesFirst) {
  Escena escena;
  auto& boton = escena.Control<engine::Button>(60, 60);
  // Its centre is 200 dp from the button's and both are 60 dp high, so a tap on one cannot land on
  // the other.
  auto& interruptor = escena.Control<engine::Toggle>(60, 60, {0, 200});
  escena.world().StepFor(1.0);  // several timed passes
  EXPECT_EQ(boton.onClick.Count(), 1u) << "one listener however many passes";

  ASSERT_TRUE(engine::UIHitTest::Tap(escena.engine(), escena.Punto({})));
  EXPECT_EQ(Toques(), 1);
  // The haptic must also reach the device's vibrator, and once, not just raise the counter.
  ASSERT_EQ(escena.engine().vibrator().calls().size(), 1u);
  escena.world().Step(0.1);
  ASSERT_TRUE(engine::UIHitTest::Tap(escena.engine(), escena.Punto({0, 200})));
  EXPECT_EQ(KemuHaptics::Conteo(), 1) << "toggles are not buttons";
  EXPECT_TRUE(interruptor.isOn());

  // The runtime goes first: its listener stays harmless, and a new runtime's
  // listener takes its place instead of adding a second.
  escena.engine().Destroy(&escena.runtime().gameObject());
  escena.world().Step(0.1);
  ASSERT_EQ(KemuAccessibilityRuntime::Instance(), nullptr);
  // Clicks without a hit test. The listener of the destroyed runtime is still subscribed, and the
  // count staying at 1 shows that it does nothing.
  boton.Click();
  EXPECT_EQ(KemuHaptics::Conteo(), 1);
  KemuAccessibilityRuntime::Crear();
  escena.world().Step(0.1);
  // Still one listener after the new runtime's pass; a second would make the next click fire two
  // haptics.
  EXPECT_EQ(boton.onClick.Count(), 1u);
  boton.Click();
  EXPECT_EQ(Toques(), 2);

  // The button goes first: the runtime keeps only its id.
  escena.engine().Destroy(&boton.gameObject());
  // Passes keep running for a second after the button is gone, so a reference kept to it would be
  // used here. The reference boton must not be touched any more either.
  escena.world().StepFor(1.0);
  EXPECT_EQ(KemuHaptics::Conteo(), 2);
}

}  // namespace
}  // namespace kemu
