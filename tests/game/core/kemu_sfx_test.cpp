// Sound effects: the click yielding to named effects and to its own spacing,
// the eight voices taken in turn, the document walk, button hooking and the
// listener upkeep.

#include "game/core/kemu_sfx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/document/document_panel.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_sfx_runner.h"
#include "game/core/kemu_sfx_set.h"
#include "game/dialogue/dialogue_tap_button.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using engine::ElementKind;
using engine::VisualElement;
using Tipo = KemuSfx::Tipo;

// A short mono 16-bit WAV of a quiet tone.
std::string Wav(double segundos) {
  // One 16-bit sample per frame at 48 kHz: 0.5 s gives 24000 frames and 48000 bytes of data.
  const auto frames = static_cast<std::uint32_t>(segundos * 48000);
  std::string out;
  // Both writers put the low byte first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so it is the rest of the 44-byte header plus
  // the data: 36 + 48000 = 48036 for half a second.
  u32(36 + frames * 2);
  out += "WAVEfmt ";
  // The format block: 16 bytes long, PCM, one channel, the sample rate, bytes per second, bytes
  // per frame and bits per sample. The last four must agree with each other and with the samples
  // written below.
  u32(16);
  u16(1);
  u16(1);
  u32(48000);
  u32(48000 * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(frames * 2);
  // The cast wraps -1000 to its two's complement bits, which a reader of signed 16-bit samples
  // turns back into -1000.
  for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(i % 2 ? 1000 : -1000));
  return out;
}

// A resources folder holding a sound set whose every effect is a clip of its own.
struct SetDePrueba {
  // The folder goes away with this object, so it has to be declared before the world that reads
  // from it.
  test::TempFolder res;
  SetDePrueba() {
    std::string json = "{";
    for (const char* campo : {"seleccion", "ganar", "perder", "insuficiente", "desbloqueado", "bloqueado",
                              "piezaColocada", "botellaReventada"}) {
      // A file for each effect lets the tests tell by clip which effect a voice is playing.
      test::WriteFile(res.path() + "/Sfx/" + campo + ".wav", Wav(0.5));
      json += std::string("\"") + campo + "\": \"Sfx/" + campo + "\", ";
    }
    // This last entry also closes the list after the comma left by the loop. Only the win effect
    // gets a volume; the others fall back on the defaults in the code.
    json += "\"volGanar\": 0.5}";
    test::WriteFile(res.path() + "/KemuSfxSet.json", json);
    // The two labels differ in their parent: titulo sits inside a chip and must click, nota hangs
    // from the root and must not.
    test::WriteFile(res.path() + "/Menu/menu.json", R"({"name": "raiz", "children": [
      {"name": "premio", "classes": ["premio-chip"], "children": [{"name": "titulo", "kind": "label", "text": "Premio"}]},
      {"name": "nota", "kind": "label", "text": "Solo texto"}]})");
    // Sizes of their own: this folder has no fonts to measure the labels with.
    test::WriteFile(res.path() + "/Menu/menu_estilo.css", "#titulo, #nota { height: 80px; }");
  }
  test::CoreWorldOptions opciones() const {
    test::CoreWorldOptions o;
    o.resourcesRoot = res.path();
    return o;
  }
};

engine::AudioClipPtr ClipEnMemoria(const char* nombre) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = nombre;
  clip->channels = 1;
  clip->sourceSampleRate = engine::kMixerSampleRate;
  // One second of mono sound, long enough to be still playing when a test looks at the voices.
  // Each call makes a separate clip, so comparing pointers tells them apart.
  clip->samples.assign(engine::kMixerSampleRate, 0.1f);
  return clip;
}

// Runs `accion` in its update of the next frame, as a press handled inside a frame.
class Pulsador : public engine::Component {
 public:
  std::function<void()> accion;

 protected:
  void Update() override {
    // The action is moved out before it runs, so it happens once and may itself set a new action
    // for a later frame.
    if (accion) std::exchange(accion, nullptr)();
  }
};

struct KemuSfxTest : ::testing::Test {
  // Must stay above w, whose initializer reads the folder; members are destroyed in reverse, so
  // the files also outlast the world.
  SetDePrueba set;
  test::CoreWorld w{set.opciones()};
  KemuSfxRunner* runner = nullptr;
  Pulsador* pulsador = nullptr;

  void SetUp() override {
    w.Boot();
    runner = KemuSfxRunner::instancia();
    ASSERT_NE(runner, nullptr);
    pulsador = w.engine().CreateObject("Pulsador")->AddComponent<Pulsador>();
  }
  // Steps one frame in which `accion` runs.
  void EnUnFrame(std::function<void()> accion, double dt = 1.0 / 60) {
    pulsador->accion = std::move(accion);
    w.world().Step(dt);
  }
  // Checks isPlaying as well as the clip, so a voice that holds the clip but has gone quiet is not
  // counted.
  int VocesCon(const engine::AudioClipPtr& clip) {
    int n = 0;
    for (const auto& v : runner->pool())
      if (v->clip() == clip && v->isPlaying()) ++n;
    return n;
  }
  const KemuSfxSet& sfx() { return *KemuSfx::Set(); }
  engine::Button* Boton(const char* nombre = "Boton") {
    return w.engine().CreateObject(nombre)->AddComponent<engine::Button>();
  }
};

TEST_F(KemuSfxTest, RunnerIsMadeBeforeTheFirstSceneWithEightQuietTwoDimensionalVoices) {
  EXPECT_EQ(runner->gameObject().name(), "KemuSfx");
  // A persistent scene keeps the voices through scene changes, so a sound started by a press can
  // ring on into the next scene.
  EXPECT_TRUE(runner->gameObject().scene()->isPersistent());
  for (const auto& v : runner->pool()) {
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->playOnAwake);
    EXPECT_FALSE(v->loop());
    EXPECT_FLOAT_EQ(v->spatialBlend, 0);
    EXPECT_TRUE(v->bypassEffects && v->bypassListenerEffects);
    EXPECT_FALSE(v->isPlaying());
  }
  EXPECT_EQ(KemuSfxRunner::Asegurar(), runner);
}

TEST(KemuSfxClickTest, ClickArbitration) {
  struct Caso {
    const char* que;
    bool silenciado;
    // Empty means a single press, 0 a second click inside the same action, and a positive value a
    // press in a following frame of that length. The 0.03 s and 0.07 s rows sit on either side of
    // the shortest spacing allowed between clicks.
    std::optional<double> segundaPulsacion;  // seconds after the first press
    std::optional<Tipo> efectoConLaPulsacion;
    int clics;
  };
  const Caso casos[] = {
      {"one press", false, std::nullopt, std::nullopt, 1},
      {"press that plays Bloqueado", false, std::nullopt, Tipo::Bloqueado, 0},
      {"two requests in one frame", false, 0.0, std::nullopt, 1},
      {"presses 0.03 s apart", false, 0.03, std::nullopt, 1},
      {"presses 0.07 s apart", false, 0.07, std::nullopt, 2},
      {"clicks silenced, a won game", true, std::nullopt, Tipo::Ganar, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // A folder and world for each row keep voices and click timing from carrying over into the
    // next one.
    SetDePrueba otro;
    test::CoreWorld mundo{otro.opciones()};
    mundo.Boot();
    KemuSfx::SetSonidosUiSilenciados(c.silenciado);
    auto* p = mundo.engine().CreateObject("Pulsador")->AddComponent<Pulsador>();
    engine::Button* boton = mundo.engine().CreateObject("Boton")->AddComponent<engine::Button>();
    mundo.world().StepFor(0.3);  // hooked by a scan
    p->accion = [&] {
      boton->Click();
      // An empty optional does not equal 0.0, so a row without a second press clicks once here.
      if (c.segundaPulsacion == 0.0) boton->Click();
      // The effect is asked for after the click, in the same frame. The click must therefore wait
      // as a pending request instead of sounding at once, or it could not yield.
      if (c.efectoConLaPulsacion) KemuSfx::Reproducir(*c.efectoConLaPulsacion);
    };
    mundo.world().Step();
    if (c.segundaPulsacion.value_or(0) > 0) {
      p->accion = [&] { boton->Click(); };
      // The step length becomes the time between the two presses, because the action runs in the
      // update of this frame.
      mundo.world().Step(*c.segundaPulsacion);
    }
    // The test clips last 0.5 s, so a first click is still sounding when a second one 0.07 s later
    // is counted.
    int clics = 0, efecto = 0;
    for (const auto& v : KemuSfxRunner::instancia()->pool()) {
      if (!v->isPlaying()) continue;
      if (v->clip() == KemuSfx::Set()->seleccion) ++clics;
      if (c.efectoConLaPulsacion && v->clip() != KemuSfx::Set()->seleccion) ++efecto;
    }
    EXPECT_EQ(clics, c.clics);
    // The last row expects 1 here with clicks muted: the mute covers the interface click and
    // leaves named effects alone.
    EXPECT_EQ(efecto, c.efectoConLaPulsacion ? 1 : 0);
  }
}

TEST_F(KemuSfxTest, NamedEffectsTakeTheirClipAndScaledVolume) {
  KemuSfx::Reproducir(Tipo::Ganar);
  ASSERT_EQ(VocesCon(sfx().ganar), 1);
  EXPECT_FLOAT_EQ(runner->pool()[0]->volume(), KemuAudioManager::ScaleEffect(0.5f)) << "the set's own volume";
  KemuSfx::Reproducir(Tipo::Perder);
  // The JSON gives no volume for this effect, so the expected value is the default of 1 scaled by
  // the effects volume.
  EXPECT_FLOAT_EQ(runner->pool()[1]->volume(), KemuAudioManager::ScaleEffect(1)) << "the code default";
  EXPECT_FLOAT_EQ(runner->pool()[1]->pitch(), 1);
}

TEST_F(KemuSfxTest, EachBottleBurstDrawsItsOwnPitch) {
  std::vector<float> pitches;
  for (int i = 0; i < 6; ++i) {
    KemuSfx::Reproducir(Tipo::BotellaReventada);
    // Six bursts fit in the eight voices, so burst i still sits in voice i and its pitch can be
    // read there.
    pitches.push_back(runner->pool()[static_cast<std::size_t>(i)]->pitch());
  }
  for (float p : pitches) {
    EXPECT_GE(p, KemuSfx::PitchBotellaMin);
    EXPECT_LE(p, KemuSfx::PitchBotellaMax);
  }
  EXPECT_NE(pitches[0], pitches[1]);
}

// No time passes between the requests, so the first eight fill the pool and stay busy. The turn
// then wraps: clip 8 goes to voice 0 and clip 9 to voice 1. The null request must not move the
// turn, which leaves voice 2 for clip 10.
TEST_F(KemuSfxTest, OverflowingEffectsTakeTheVoicesInTurn) {
  std::vector<engine::AudioClipPtr> clips;
  for (int i = 0; i < 11; ++i) clips.push_back(ClipEnMemoria(("e" + std::to_string(i)).c_str()));
  for (int i = 0; i < 8; ++i) KemuSfx::Reproducir(clips[static_cast<std::size_t>(i)], 1, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(runner->pool()[static_cast<std::size_t>(i)]->clip(), clips[static_cast<std::size_t>(i)]);
  KemuSfx::Reproducir(clips[8], 1, 1);
  EXPECT_EQ(runner->pool()[0]->clip(), clips[8]) << "the ninth cuts the first voice";
  KemuSfx::Reproducir(clips[9], 1, 1);
  EXPECT_EQ(runner->pool()[1]->clip(), clips[9]) << "the tenth the second";
  KemuSfx::Reproducir(nullptr, 1, 1);
  KemuSfx::Reproducir(clips[10], 1, 1);
  EXPECT_EQ(runner->pool()[2]->clip(), clips[10]) << "a missing clip took no turn";
}

// Both ways in are tried, by named effect and by clip: at volume zero neither may start a voice,
// since even a silent sound would cut one still in use.
TEST_F(KemuSfxTest, EffectsVolumeZeroTakesNoVoice) {
  KemuAudioManager::SetEfectosVolume(0);
  KemuSfx::Reproducir(Tipo::Ganar);
  KemuSfx::Reproducir(ClipEnMemoria("minijuego"), 1, 1);
  for (const auto& v : runner->pool()) EXPECT_FALSE(v->isPlaying());
}

// A chain of `niveles` plain elements below `arriba`; returns the lowest.
VisualElement* Cadena(VisualElement& arriba, int niveles) {
  // With niveles at 0 the result is `arriba` itself. Add hands ownership to the parent, so the
  // returned pointer lives as long as the tree.
  VisualElement* el = &arriba;
  for (int i = 0; i < niveles; ++i) el = &el->Add(std::make_unique<VisualElement>());
  return el;
}

TEST(KemuSfxDocumentTest, ClickWalksTowardTheRootThroughTwelveElements) {
  struct Caso {
    const char* que;
    // Builds its elements under the given root and returns the one the click lands on.
    std::function<VisualElement*(VisualElement& raiz)> objetivo;
    bool clic;
  };
  const Caso casos[] = {
      {"a button", [](VisualElement& r) { return &r.Add(std::make_unique<VisualElement>(ElementKind::Button)); }, true},
      {"a label inside a chip",
       [](VisualElement& r) {
         VisualElement& chip = r.Add(std::make_unique<VisualElement>());
         // The class counts by a part of its name, so a longer variant of a chip still clicks. The
         // \"Btn\" row below shows that upper and lower case matter.
         chip.AddToClassList("premio-chip-grande");
         return &chip.Add(std::make_unique<VisualElement>(ElementKind::Label));
       },
       true},
      {"a toggle inside a disabled container",
       [](VisualElement& r) {
         VisualElement& caja = r.Add(std::make_unique<VisualElement>());
         // The toggle itself stays enabled; a disabled ancestor is enough to silence it.
         caja.SetEnabled(false);
         return &caja.Add(std::make_unique<VisualElement>(ElementKind::Toggle));
       },
       false},
      {"a tab 11 levels up",
       [](VisualElement& r) {
         VisualElement& tab = r.Add(std::make_unique<VisualElement>());
         tab.AddToClassList("tab");
         // The walk counts the clicked element as its first, so a tab 11 levels up is the twelfth
         // and still found. One level more makes it the thirteenth, out of reach.
         return Cadena(tab, 11);
       },
       true},
      {"a tab 12 levels up",
       [](VisualElement& r) {
         VisualElement& tab = r.Add(std::make_unique<VisualElement>());
         tab.AddToClassList("tab");
         return Cadena(tab, 12);
       },
       false},
      {"\"Btn\" is not \"btn\"",
       [](VisualElement& r) {
         VisualElement& el = r.Add(std::make_unique<VisualElement>());
         el.AddToClassList("BtnGrande");
         return &el;
       },
       false},
      {"a plain label", [](VisualElement& r) { return &r.Add(std::make_unique<VisualElement>(ElementKind::Label)); },
       false},
  };
  test::TestWorld w;
  for (const Caso& c : casos) {
    VisualElement raiz;
    engine::ClickEvent evento;
    evento.target = c.objetivo(raiz);
    // No frame runs in this loop to consume the flag, so a hit left over from one row would pass
    // for a hit in the next.
    KemuSfx::SeleccionPendiente = false;
    KemuSfxRunner::AlClicDocumento(evento);
    EXPECT_EQ(KemuSfx::SeleccionPendiente, c.clic) << c.que;
  }
}

TEST_F(KemuSfxTest, ButtonsAreHookedOnceAndOnlyButtonsThatAreNotTheDialoguesTap) {
  engine::Button* boton = Boton();
  engine::Button* dialogo = Boton("Tap");
  // This component on the button's own object is what makes the runner pass it over.
  dialogo->gameObject().AddComponent<DialogueTapButton>();
  engine::Button* oculto = Boton("Oculto");
  oculto->gameObject().SetActive(false);
  w.AddScene("Otra");
  // Gives the runner many chances to hook twice: three additive loads, with seconds of periodic
  // scans around them. The count under its key must still be 1.
  for (int i = 0; i < 3; ++i) {
    w.world().StepFor(1.0);
    ASSERT_NE(w.engine().scenes().LoadSceneAsync("Otra", engine::LoadSceneMode::Additive), nullptr);
  }
  w.world().StepFor(0.5);
  EXPECT_EQ(boton->onClick.CountKey(KemuSfxRunner::ClaveClic()), 1u);
  EXPECT_EQ(oculto->onClick.CountKey(KemuSfxRunner::ClaveClic()), 1u) << "hooked while inactive";
  EXPECT_EQ(dialogo->onClick.CountKey(KemuSfxRunner::ClaveClic()), 0u);

  oculto->gameObject().SetActive(true);
  KemuSfx::SeleccionPendiente = false;
  oculto->Click();
  EXPECT_TRUE(KemuSfx::SeleccionPendiente) << "clicks once shown";
  KemuSfx::SeleccionPendiente = false;
  dialogo->Click();
  EXPECT_FALSE(KemuSfx::SeleccionPendiente);
}

TEST_F(KemuSfxTest, AShownDocumentIsHookedOnceAndClicksThroughItsChips) {
  engine::GameObject* obj = w.engine().CreateObject("Menu");
  // Switched off before the document is added, so its layout and style paths are set by the time
  // it is first shown.
  obj->SetActive(false);
  auto* doc = obj->AddComponent<engine::UIDocument>();
  doc->layoutPath = "Menu/menu";
  doc->styleSheets = {"Menu/menu_estilo"};
  w.world().StepFor(0.5);
  EXPECT_EQ(runner->raices(), 0u) << "a document not shown is not hooked";
  obj->SetActive(true);
  w.world().StepFor(1.0);
  EXPECT_EQ(runner->raices(), 1u);
  // Hiding and showing the document must neither leave a stale root in the count nor hook the same
  // document a second time.
  doc->SetEnabled(false);
  w.world().StepFor(0.3);
  doc->SetEnabled(true);
  w.world().StepFor(0.3);
  ASSERT_NE(doc->rootVisualElement(), nullptr);
  EXPECT_EQ(runner->raices(), 1u);

  struct Caso {
    const char* elemento;
    bool clic;
  };
  for (const Caso c : {Caso{"titulo", true}, Caso{"nota", false}}) {
    // Bounds come from the layout, so it has to run before worldBound is read and the click is
    // aimed at the element's centre.
    doc->panel()->Layout();
    const engine::Rect r = doc->rootVisualElement()->Q(c.elemento)->worldBound();
    KemuSfx::SeleccionPendiente = false;
    doc->panel()->DispatchClick({r.x + r.width / 2, r.y + r.height / 2});
    EXPECT_EQ(KemuSfx::SeleccionPendiente, c.clic) << c.elemento;
  }
}

TEST_F(KemuSfxTest, AButtonMadeLaterClicksWithinAQuarterSecond) {
  // Lets the scans that follow booting go by, so the new button can be picked up only by a later
  // periodic one. One full interval is the longest it can have to wait.
  w.world().StepFor(1.0);
  engine::Button* nuevo = Boton("Nuevo");
  w.world().StepFor(KemuSfxRunner::IntervaloEscaneo);
  KemuSfx::SeleccionPendiente = false;
  nuevo->Click();
  EXPECT_TRUE(KemuSfx::SeleccionPendiente);
}

TEST_F(KemuSfxTest, EmptiedIdentitySetHooksAgainWithoutDoubling) {
  std::vector<engine::Button*> botones;
  // One button more than the limit, 2049 in all, so a single scan pushes the set over it.
  for (std::size_t i = 0; i < KemuSfxRunner::MaxEnganchados + 1; ++i) botones.push_back(Boton());
  runner->Escanear();
  EXPECT_EQ(runner->enganchados(), 0u) << "over 2048: emptied";
  // With the set emptied, these scans meet the buttons as strangers again. The set alone cannot
  // prevent a second handler, so hooking has to hold up against what is already on the button.
  runner->Escanear();
  runner->Escanear();
  EXPECT_EQ(botones.front()->onClick.CountKey(KemuSfxRunner::ClaveClic()), 1u);
  EXPECT_EQ(botones.back()->onClick.Count(), 1u);
}

TEST_F(KemuSfxTest, ExactlyOneListenerWhileTheRunnerLives) {
  w.world().StepFor(0.6);
  ASSERT_NE(runner->miListener(), nullptr) << "no camera listens: the runner's own";
  auto* camara = w.engine().CreateObject("Camara")->AddComponent<engine::AudioListener>();
  // The extra 0.02 s makes sure that a listener check has run since the camera appeared.
  w.world().StepFor(KemuSfxRunner::IntervaloListener + 0.02);
  EXPECT_EQ(runner->miListener(), nullptr);
  EXPECT_EQ(w.engine().FindObjectsOfType<engine::AudioListener>().size(), 1u);
  // A disabled listener hears nothing, so the runner must stop counting the camera and bring back
  // its own.
  camara->SetEnabled(false);
  w.world().StepFor(KemuSfxRunner::IntervaloListener + 0.02);
  EXPECT_NE(runner->miListener(), nullptr);
  // Several more checks pass in two seconds; none of them may stack another listener on the
  // runner.
  w.world().StepFor(2.0);
  EXPECT_EQ(runner->gameObject().GetComponents<engine::AudioListener>().size(), 1u) << "added once";
}

TEST(KemuSfxMissingSetTest, WarnsOnceAndStillPlaysMinigameClips) {
  // Starts capturing before the boot, so a warning given while the runner is being made would be
  // counted too.
  engine::LogCapture log;
  test::TempFolder vacio;
  test::CoreWorldOptions o;
  o.resourcesRoot = vacio.path();
  test::CoreWorld w(o);
  w.Boot();
  KemuSfx::Reproducir(Tipo::Ganar);
  KemuSfx::Reproducir(Tipo::Perder);
  EXPECT_EQ(KemuSfx::Set(), nullptr);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[KemuSfx] No se encontro KemuSfxSet"), 1);
  const engine::AudioClipPtr clip = ClipEnMemoria("tema");
  KemuSfx::Reproducir(clip, 1, 1);
  // The clip lands in voice 0, which shows that the two named effects without a set took no turn
  // in the pool.
  EXPECT_EQ(KemuSfxRunner::instancia()->pool()[0]->clip(), clip);
}

TEST(KemuSfxMuteTest, TheClickMuteIsKeptInThePreferenceStore) {
  // Declared outside the block, so the folder is shared by both worlds. The first world is gone
  // before the second opens, so the mute can reach it only through the stored data.
  test::TempFolder datos;
  {
    test::TestWorldOptions o;
    o.dataPath = datos.path();
    test::TestWorld w(o);
    EXPECT_FALSE(KemuSfx::SonidosUiSilenciados());
    KemuSfx::SetSonidosUiSilenciados(true);
    // While muted, a request is dropped on the spot: it does not even leave the pending flag set,
    // so lifting the mute later cannot release an old click.
    KemuSfx::Seleccion();
    EXPECT_FALSE(KemuSfx::SeleccionPendiente);
  }
  test::TestWorldOptions o;
  o.dataPath = datos.path();
  test::TestWorld w(o);
  EXPECT_TRUE(KemuSfx::SonidosUiSilenciados());
  EXPECT_EQ(engine::Prefs::GetInt(KemuSfx::PrefUiSilenciado), 1);
}

}  // namespace
}  // namespace kemu
