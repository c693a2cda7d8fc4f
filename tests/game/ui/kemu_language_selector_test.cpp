// The language selector: its icons' pixels, what the chip and rows show for
// each language, the taps and the back key, and disabling it while open.

#include "game/ui/kemu_language_selector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/device/device_info.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "game/core/kemu_overlay_canvas.h"
#include "game/core/kemu_scene_transition.h"
#include "game/core/localization_settings.h"
#include "game/ui/kemu_back_navigation.h"
#include "game/ui/kemu_language_icons.h"
#include "game/ui/kemu_language_selector_hooks.h"
#include "game/ui/kemu_ui_sprites.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using L = DialogueLanguage;
using S = KemuLanguageSelector;

TEST(KemuLanguageIconsTest, CoverageRoundsHalvesToEvenOnlyWhenAsked) {
  // Builds a one-pixel texture of constant coverage and reads its alpha back, so the rounding is
  // tested through the texture path as well as through AlphaByte below.
  const auto alpha = [](float coverage, KemuUISprites::AlphaRounding r) {
    return KemuUISprites::CoverageTexture(
               1, "t", [=](float, float) { return coverage; }, r)
        ->GetPixel32(0, 0)
        .a;
  };
  using R = KemuUISprites::AlphaRounding;
  // 0.5 * 255 is 127.5: truncating drops the half, while the tie goes to the even neighbour, 128.
  EXPECT_EQ(alpha(0.5f, R::Truncate), 127) << "the default keeps the shared sprites as they were";
  EXPECT_EQ(alpha(0.5f, R::HalfToEven), 128);
  EXPECT_EQ(alpha(0.998f, R::Truncate), 254);
  EXPECT_EQ(alpha(0.998f, R::HalfToEven), 254);  // 254.49
  EXPECT_EQ(alpha(0.999f, R::HalfToEven), 255);  // 254.74
  // Coverage outside 0 to 1 is clamped before it becomes a byte, and a NaN counts as no coverage.
  EXPECT_EQ(alpha(2, R::HalfToEven), 255);
  EXPECT_EQ(alpha(-1, R::HalfToEven), 0);
  EXPECT_EQ(alpha(std::numeric_limits<float>::quiet_NaN(), R::HalfToEven), 0);
  // A tie at 2.5 tells this rounding from half-up, which would give 3. The tie at 3.5 gives 4
  // either way.
  EXPECT_EQ(KemuUISprites::AlphaByte(2.5f / 255, R::HalfToEven), 2);
  EXPECT_EQ(KemuUISprites::AlphaByte(3.5f / 255, R::HalfToEven), 4);
}

TEST(KemuLanguageIconsTest, GoldenPixels) {
  struct Caso {
    const char* icono;
    int x, y;  // column, row from the bottom
    int alpha;
  };
  // The fractions beside the entries are coverage times 255 before rounding. They show that the
  // icons round to nearest: 144.71 gives 145 and 126.96 gives 127, where truncation would give 144
  // and 126.
  const Caso casos[] = {
      {"KemuLang_Circulo", 64, 64, 255},  {"KemuLang_Circulo", 127, 64, 0},  // centre; 64 px out
      {"KemuLang_Circulo", 126, 64, 254},                                    // 254.49
      {"KemuLang_Circulo", 19, 19, 145},                                     // 144.71
      {"KemuLang_Globo", 84, 67, 128},    {"KemuLang_Globo", 84, 60, 128},   // the equator's edges: 127.5
      {"KemuLang_Globo", 64, 64, 255},    {"KemuLang_Globo", 10, 10, 0},
      {"KemuLang_Globo", 123, 64, 127},                                      // the ring's outer edge, 126.96
      {"KemuLang_Globo", 80, 100, 88},    {"KemuLang_Globo", 88, 100, 59},   // the elliptic meridian
      {"KemuLang_Globo", 40, 93, 255},    {"KemuLang_Globo", 100, 64, 255},  // a parallel; the equator
      {"KemuLang_Palomita", 26, 20, 255}, {"KemuLang_Palomita", 56, 52, 0},
      {"KemuLang_Palomita", 35, 24, 153},  // 153.13
      {"KemuLang_Palomita", 30, 30, 166},  // 166.47
      {"KemuLang_Palomita", 8, 34, 246},   // 245.94
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.icono << " (" << c.x << ", " << c.y << ")");
    const std::string icono = c.icono;
    // A name that matches neither of the first two falls through to the tick, so the name check
    // below also catches a mistyped entry in the table.
    const auto sprite = icono == "KemuLang_Circulo" ? KemuLanguageIcons::Circulo()
                        : icono == "KemuLang_Globo" ? KemuLanguageIcons::Globo()
                                                    : KemuLanguageIcons::Palomita();
    EXPECT_EQ(sprite->name, icono);
    const engine::Color32 p = sprite->texture->GetPixel32(c.x, c.y);
    EXPECT_EQ(p.a, c.alpha);
    // Red stays at 255 even where alpha is 0: the shape is carried by alpha alone, so a tint can
    // colour it.
    EXPECT_EQ(p.r, 255);
  }
  const auto globo = KemuLanguageIcons::Globo();
  EXPECT_EQ(KemuLanguageIcons::Globo(), globo) << "made once and shared";
  EXPECT_EQ(globo->texture->width(), 128);
  EXPECT_EQ(globo->texture->format(), engine::TextureFormat::RGBA32);
  EXPECT_EQ(globo->texture->wrapMode, engine::TextureWrapMode::Clamp);
  EXPECT_EQ(globo->texture->filterMode, engine::FilterMode::Bilinear);
  EXPECT_FLOAT_EQ(globo->pixelsPerUnit, 100);
  // The tick is half the globe's width, so its coordinates in the table above count on a 64 px
  // grid.
  EXPECT_EQ(KemuLanguageIcons::Palomita()->texture->width(), 64);
}

// The title's texts carry letters whose capitals are not ASCII.
struct Recursos {
  // Pantalla lists this base before CoreWorld, so the folder and its ui.json exist when the world
  // is constructed with their path, and they are removed only after the world is gone.
  test::TempFolder res;
  Recursos() {
    test::WriteFile(res.path() + "/KeMuLocalization/UI/ui.json", R"([
      {"key": "ui.idioma", "es": "elige señal", "en": "café más", "de": "grüße über"}
    ])");
  }
};

// A booted screen on a 1080 x 2340 canvas (one unit a pixel): a sibling
// before and after the selector's object, and optionally back navigation,
// created before or after the selector so it updates first or last.
struct Pantalla : Recursos, test::CoreWorld {
  enum class Nav { Ninguna, Antes, Despues };
  engine::GameObject* lienzo = nullptr;
  engine::GameObject* objeto = nullptr;
  S* selector = nullptr;
  KemuBackNavigation* nav = nullptr;

  explicit Pantalla(Nav orden = Nav::Ninguna) : test::CoreWorld(Opciones(res.path())) {
    AddScene("MainMenu");
    Boot();
    lienzo = engine().CreateObject("Lienzo");
    KemuOverlayCanvas::Agregar(*lienzo, 0, {1080, 2340});
    if (orden == Nav::Antes) AgregarNav();
    // The three children get sibling indices 0, 1 and 2, with the selector at 1; the tests of
    // drawing order rely on these numbers. The navigation object has no parent here, so it does
    // not shift them.
    Hijo("Antes");
    objeto = Hijo("Selector");
    Hijo("Despues");
    selector = objeto->AddComponent<S>();
    if (orden == Nav::Despues) AgregarNav();
    world().Step();
  }
  // Static because it is called to build the argument of the CoreWorld base, before that base
  // exists.
  static test::CoreWorldOptions Opciones(const std::string& raiz) {
    test::CoreWorldOptions o;
    o.resourcesRoot = raiz;
    return o;
  }
  engine::GameObject* Hijo(const std::string& nombre) {
    engine::GameObject* o = engine().CreateObject(nombre, &lienzo->transform());
    o->AddComponent<engine::RectTransform>();
    return o;
  }
  void AgregarNav() { nav = engine().CreateObject("Nav")->AddComponent<KemuBackNavigation>(); }

  // Walks the path from the selector's object, one name per step. For "ZonaSegura/ChipIdioma" the
  // slash is at 10, so the first name is the ten characters before it and the next search starts
  // at 11. With no slash left, the length wraps to a huge number and substr takes the rest. A
  // missing name fails the test but still returns a valid transform, so that the reference can be
  // formed.
  engine::Transform& Buscar(const std::string& ruta) const {
    engine::Transform* t = &objeto->transform();
    std::size_t desde = 0;
    while (t) {
      const std::size_t barra = ruta.find('/', desde);
      t = t->Find(ruta.substr(desde, barra - desde));
      if (barra == std::string::npos) break;
      desde = barra + 1;
    }
    if (t) return *t;
    ADD_FAILURE() << "no " << ruta;
    return objeto->transform();
  }
  // The object at the path must carry a component of type T, as the pointer is dereferenced
  // directly.
  template <typename T>
  T& En(const std::string& ruta) const {
    return *Buscar(ruta).gameObject().GetComponent<T>();
  }
  engine::Rect Pantallazo(const std::string& ruta) const { return En<engine::RectTransform>(ruta).ScreenRect(); }
  // Taps the centre of the object's screen rectangle through the hit test instead of calling its
  // button, so whatever lies on top at that point receives the tap.
  bool Tocar(const std::string& ruta) {
    const engine::Rect r = Pantallazo(ruta);
    return engine::UIHitTest::Tap(engine(), {r.x + r.width / 2, r.y + r.height / 2});
  }
  bool Activo(const std::string& ruta) const { return Buscar(ruta).gameObject().activeInHierarchy(); }
  void PulsarAtras() {
    engine::Input::For(engine()).InjectBack(true);
    world().Step();
    // Released after the frame, so that calling this again is a new press and not one long hold.
    engine::Input::For(engine()).InjectBack(false);
  }
  bool Navega() const { return KemuSceneTransition::Instancia()->transicionEnCurso(); }
};

// Paths are relative to the selector's object. The tap catcher, BloqueoIdioma, is a direct child
// of that object and not part of ZonaSegura.
constexpr const char* kChip = "ZonaSegura/ChipIdioma";
constexpr const char* kPanel = "ZonaSegura/PanelIdioma";

TEST(KemuLanguageSelectorTest, RefreshShowsTheEffectiveLanguage) {
  struct Caso {
    L idioma;
    const char* codigo;
    int fila;
    const char* titulo;
  };
  // Raramuri has no row or code of its own here: it is expected to look exactly like Spanish, with
  // code ES, row 0 and the Spanish title.
  const Caso casos[] = {
      {L::Spanish, "ES", 0, "ELIGE SEÑAL"},
      {L::English, "EN", 1, "CAFÉ MÁS"},
      {L::German, "DE", 2, "GRÜßE ÜBER"},  // no one-letter capital of ß: it stays
      {L::Raramuri, "ES", 0, "ELIGE SEÑAL"},
  };
  Pantalla p;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo + std::string(" ") + c.titulo);
    // No frame is stepped before the checks, so the chip, the title and the rows must all be up to
    // date by the time SetLanguage returns.
    LocalizationSettings::SetLanguage(c.idioma);
    EXPECT_EQ(p.En<engine::Text>(std::string(kChip) + "/Codigo").text, c.codigo);
    EXPECT_EQ(p.En<engine::Text>(std::string(kPanel) + "/Titulo").text, c.titulo);
    for (int i = 0; i < S::NumIdiomas; ++i) {
      const std::string fila = std::string(kPanel) + "/Fila_" + S::Codigos.at(static_cast<std::size_t>(i));
      const bool elegida = i == c.fila;
      SCOPED_TRACE(fila);
      // The chosen row swaps its colours: orange fill, white badge with orange letters and a white
      // name. The other rows have the resting fill, a turquoise badge with white letters and a
      // brown name.
      EXPECT_EQ(p.En<engine::Image>(fila).color, elegida ? S::Naranja : S::FilaReposo);
      EXPECT_EQ(p.En<engine::Image>(fila + "/Insignia").color, elegida ? engine::Color::white() : S::Turquesa);
      EXPECT_EQ(p.En<engine::Text>(fila + "/Insignia/Codigo").color, elegida ? S::Naranja : engine::Color::white());
      EXPECT_EQ(p.En<engine::Text>(fila + "/Nombre").color, elegida ? engine::Color::white() : S::Cafe);
      // Asks for activeSelf because the panel is closed in this test, which makes everything
      // inside it inactive in the hierarchy.
      EXPECT_EQ(p.Buscar(fila + "/Palomita").gameObject().activeSelf(), elegida);
    }
  }
}

TEST(KemuLanguageSelectorTest, ChipAndPanelSitInTheSafeAreasTopRight) {
  Pantalla p;
  const engine::Rect chip = p.Pantallazo(kChip);
  // Screen y grows upwards, so yMax is the top edge: the chip keeps 32 units from the right and
  // from the top.
  EXPECT_FLOAT_EQ(chip.xMax(), 1080 - 32);
  EXPECT_FLOAT_EQ(chip.yMax(), 2340 - 32);
  EXPECT_FLOAT_EQ(chip.width, 214);
  EXPECT_FLOAT_EQ(chip.height, 96);
  const engine::Rect panel = p.Pantallazo(kPanel);
  // 142 is the 32 margin plus the chip's height of 96 plus a gap of 14, so the panel hangs just
  // below the chip.
  EXPECT_FLOAT_EQ(panel.yMax(), 2340 - 142);
  EXPECT_FLOAT_EQ(panel.width, 520);
  EXPECT_FLOAT_EQ(panel.height, 446);
  const engine::Rect ultima = p.Pantallazo(std::string(kPanel) + "/Fila_DE");
  EXPECT_FLOAT_EQ(ultima.y, panel.y + 24) << "the last row ends one padding above the panel's bottom";
  // One padding of 24 on each side leaves 472 for the row.
  EXPECT_FLOAT_EQ(ultima.width, 520 - 48);

  // This area's right edge is at 0 + 1000 and its top at 100 + 2140 = 2240. The chip must move to
  // 968 and 2208, but only once a frame has passed.
  p.engine().device().SetSafeArea({0, 100, 1000, 2140});
  EXPECT_FLOAT_EQ(p.Pantallazo(kChip).xMax(), 1080 - 32) << "not before the next frame";
  p.world().Step();
  EXPECT_FLOAT_EQ(p.Pantallazo(kChip).xMax(), 1000 - 32);
  EXPECT_FLOAT_EQ(p.Pantallazo(kChip).yMax(), 2240 - 32);
}

TEST(KemuLanguageSelectorTest, OnlyTheChipShowsItsPressWithATint) {
  Pantalla p;
  const auto& chip = p.En<engine::Button>(kChip);
  EXPECT_EQ(chip.transition, engine::Selectable::Transition::ColorTint);
  // A white tint leaves a graphic's own colour as it is. With the normal, highlighted and selected
  // states all white, only the press darkens the chip.
  EXPECT_EQ(chip.colors.normalColor, engine::Color::white());
  EXPECT_EQ(chip.colors.highlightedColor, engine::Color::white());
  EXPECT_EQ(chip.colors.selectedColor, engine::Color::white());
  EXPECT_EQ(chip.colors.pressedColor, engine::Color(0.82f, 0.82f, 0.82f, 1));
  EXPECT_FLOAT_EQ(chip.colors.colorMultiplier, 1);
  EXPECT_FLOAT_EQ(chip.colors.fadeDuration, 0.06f);
  EXPECT_EQ(p.En<engine::Button>("BloqueoIdioma").transition, engine::Selectable::Transition::None);
  EXPECT_EQ(p.En<engine::Button>(std::string(kPanel) + "/Fila_DE").transition, engine::Selectable::Transition::None);
}

TEST(KemuLanguageSelectorTest, ChipTapsOpenAndCloseOutsideItsEcho) {
  Pantalla p;
  ASSERT_TRUE(p.Tocar(kChip));
  EXPECT_TRUE(p.selector->abierto());
  EXPECT_TRUE(S::PanelAbierto());
  EXPECT_TRUE(p.Activo("BloqueoIdioma"));
  // Index 2 is the last of the three siblings, and later siblings draw on top.
  EXPECT_EQ(p.objeto->transform().GetSiblingIndex(), 2) << "drawn above its siblings while open";
  // For a short while after opening, a second tap on the chip is ignored as an echo of the first.
  // At 0.2 s it is still ignored; after another 0.1 s the chip closes the panel.
  p.world().Step(0.2);
  p.Tocar(kChip);  // the doubled touch
  EXPECT_TRUE(p.selector->abierto());
  p.world().Step(0.1);
  // The echo time is over here, so the panel stays open because its own fill stops the tap from
  // reaching the catcher behind it.
  p.Tocar(std::string(kPanel) + "/Titulo");  // the panel's fill takes it
  EXPECT_TRUE(p.selector->abierto());
  p.Tocar(kChip);
  EXPECT_FALSE(p.selector->abierto());
  EXPECT_FALSE(S::PanelAbierto());
  EXPECT_FALSE(p.Activo("BloqueoIdioma"));
  EXPECT_EQ(p.objeto->transform().GetSiblingIndex(), 1) << "back in its place";
  // Closing has two stages: the state, the catcher and the sibling index change at once, while the
  // panel's object stays active until its fade ends.
  EXPECT_TRUE(p.Activo(kPanel)) << "fading out";
  p.world().StepFor(0.3);
  EXPECT_FALSE(p.Activo(kPanel));

  p.Tocar(kChip);
  ASSERT_TRUE(p.selector->abierto());
  p.world().Step(0.3);
  // This point is near the bottom left corner, well below the panel, whose lower edge is at 2198 -
  // 446 = 1752.
  engine::UIHitTest::Tap(p.engine(), {100, 100});  // outside, on the catcher
  EXPECT_FALSE(p.selector->abierto());
}

TEST(KemuLanguageSelectorTest, PanelFadesAndGrowsFromUnderTheChip) {
  Pantalla p;
  p.selector->Abrir();
  auto& grupo = p.En<engine::CanvasGroup>(kPanel);
  auto& panel = p.Buscar(kPanel);
  // Checked before any frame passes: the animation starts from full transparency and 90 % scale.
  EXPECT_FLOAT_EQ(grupo.alpha, 0);
  EXPECT_FLOAT_EQ(panel.localScale().x, 0.9f);
  p.world().Step(0.08);
  // 0.08 s is half of the 0.16 s opening, and the ease-out turns that half into 0.75. The scale
  // follows the same curve: 0.9 + 0.1 * 0.75 = 0.975.
  EXPECT_NEAR(grupo.alpha, 0.75f, 1e-4);  // 1 - (1 - 0.5)^2
  EXPECT_NEAR(panel.localScale().y, 0.975f, 1e-5);
  // The total is now 0.17 s, just past the end, so both values must stop at 1 and not overshoot.
  p.world().Step(0.09);
  EXPECT_FLOAT_EQ(grupo.alpha, 1);
  EXPECT_FLOAT_EQ(panel.localScale().x, 1);
  p.selector->Cerrar();
  p.world().Step(0.04);
  EXPECT_NEAR(grupo.alpha, 0.75f, 1e-4);  // 1 - 0.25
  // With 0.17 s of closing behind it, the fade is over and the panel is switched off, with its
  // scale at 1.
  p.world().Step(0.13);
  EXPECT_FALSE(p.Activo(kPanel));
  EXPECT_FLOAT_EQ(panel.localScale().x, 1);
}

TEST(KemuLanguageSelectorTest, RowsStoreTheLanguageAndEverySelectorFollows) {
  Pantalla p;
  engine::GameObject* otro = p.Hijo("OtraPantalla");
  otro->AddComponent<S>();
  // The language is fixed before the counter subscribes, so this call is not counted and the
  // Spanish row is certain to be the current one.
  LocalizationSettings::SetLanguage(L::Spanish);
  int cambios = 0;
  LocalizationSettings::OnLanguageChanged().Subscribe([&](L) { ++cambios; });

  p.selector->Abrir();
  ASSERT_TRUE(p.Tocar(std::string(kPanel) + "/Fila_ES"));  // the current one
  // Choosing the current language raises no change event, yet it still closes the panel.
  EXPECT_EQ(cambios, 0);
  EXPECT_FALSE(p.selector->abierto());

  p.world().Step();
  p.selector->Abrir();
  ASSERT_TRUE(p.Tocar(std::string(kPanel) + "/Fila_EN"));
  EXPECT_EQ(cambios, 1);
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), L::English);
  EXPECT_FALSE(p.selector->abierto());
  // Looked up by hand because Buscar starts from the first selector's object. The second selector
  // was not touched, so it can only have followed the language event.
  EXPECT_EQ(otro->transform()
                .Find("ZonaSegura")
                ->Find("ChipIdioma")
                ->Find("Codigo")
                ->gameObject()
                .GetComponent<engine::Text>()
                ->text,
            "EN");
}

TEST(KemuLanguageSelectorTest, BackClosesThePanelAndOnlyThenNavigates) {
  // Both update orders matter. If navigation runs first, it finds the panel still open; if the
  // selector runs first, the panel is already closed and navigation must learn that this same
  // press closed it.
  for (const auto orden : {Pantalla::Nav::Antes, Pantalla::Nav::Despues}) {
    SCOPED_TRACE(orden == Pantalla::Nav::Antes ? "navigation updates first" : "the selector updates first");
    Pantalla p(orden);
    p.selector->Abrir();
    p.PulsarAtras();
    EXPECT_FALSE(p.selector->abierto());
    EXPECT_FALSE(p.Navega());
    // One more frame without the key shows that the press was consumed and not merely postponed.
    p.world().Step();
    EXPECT_FALSE(p.Navega());
    p.PulsarAtras();
    EXPECT_TRUE(p.Navega());
    EXPECT_TRUE(p.world().StepUntil([&] { return p.activeScene() == "MainMenu"; }, 120));
  }
}

TEST(KemuLanguageSelectorTest, DisablingWhileOpenLeavesNothingBehind) {
  Pantalla p;
  LocalizationSettings::SetLanguage(L::Spanish);
  p.selector->Abrir();
  p.world().Step();
  // Disabling skips the fade that Cerrar plays: the panel is inactive at once, with no frame
  // stepped.
  p.selector->SetEnabled(false);
  EXPECT_FALSE(S::PanelAbierto());
  EXPECT_FALSE(p.Activo("BloqueoIdioma"));
  EXPECT_FALSE(p.Activo(kPanel));
  EXPECT_EQ(p.objeto->transform().GetSiblingIndex(), 1);
  // Back navigation consults this hook, so a value left at true would keep blocking the back key
  // after the selector is gone.
  EXPECT_FALSE(KemuLanguageSelectorHooks::PanelAbierto());
  // Waits out the echo time, so that the refusal below comes from the selector being disabled.
  p.world().Step(0.3);
  p.Tocar(kChip);
  EXPECT_FALSE(p.selector->abierto()) << "a disabled selector does not open";

  LocalizationSettings::SetLanguage(L::German);
  EXPECT_EQ(p.En<engine::Text>(std::string(kChip) + "/Codigo").text, "ES") << "not listening while disabled";
  // Enabling must read the current language again, since the change to German went by unheard.
  p.selector->SetEnabled(true);
  EXPECT_EQ(p.En<engine::Text>(std::string(kChip) + "/Codigo").text, "DE") << "refreshed when enabled";
}

}  // namespace
}  // namespace kemu
