// The intro on the real decoder: first and second starts, every way it can
// fail, time without the focus, a landscape clip on a portrait screen, and
// the skip button's label.

#include "game/scenes/intro_video_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/store/preference_store.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/raw_image.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_music_manager.h"
#include "game/core/localization_settings.h"
#include "game/scenes/kemu_scenes.h"
#include "tests/game/scenes/intro_video_world.h"

namespace kemu {
namespace {

using test::ByteGate;
using test::IntroWorld;
using test::IntroWorldOptions;

constexpr const char* kPrefijoError = "[Intro] Error de IntroVideo: ";
constexpr const char* kNoSePrepara = "[Intro] El video no se pudo preparar; se continua sin el.";
constexpr const char* kCongelada = "[Intro] Reproduccion congelada; se continua.";
constexpr const char* kSePuedeOmitir = "[Intro] Se puede omitir.";

// Follows a path of names split by '/', one level of children per name, and gives null as soon as
// a name is not found. For "AreaSegura/BtnOmitir" the first pass takes characters 0 to 9 and the
// second 11 to 19. Among siblings of the same name the last one wins.
engine::GameObject* Hijo(engine::GameObject& padre, const std::string& ruta) {
  engine::Transform* t = &padre.transform();
  for (std::size_t from = 0; t != nullptr && from <= ruta.size();) {
    // The last name has no '/' after it, so find gives npos and the minimum brings that back to
    // the end of the path.
    const std::size_t to = std::min(ruta.find('/', from), ruta.size());
    engine::Transform* found = nullptr;
    for (engine::Transform* c : t->children())
      if (c->gameObject().name() == ruta.substr(from, to - from)) found = c;
    t = found;
    from = to + 1;
  }
  return t ? &t->gameObject() : nullptr;
}

std::shared_ptr<const engine::VideoClip> Intro() { return engine::VideoClip::FromFile(test::IntroPath()); }

// Looks for the key itself, whatever its value, so a failed intro must leave it unwritten and not
// merely at zero.
bool Visto() { return engine::Prefs::HasKey(IntroVideoController::PrefIntroVisto); }

// Down for one frame and up for the next, so that a second call counts as a new press. Each call
// moves the clock on by two frames.
void Escape(IntroWorld& w) {
  engine::Input::For(w.engine()).InjectKey(engine::Key::Escape, true);
  w.Paso();
  engine::Input::For(w.engine()).InjectKey(engine::Key::Escape, false);
  w.Paso();
}

// The button pressed through the screen, as a finger would.
void Tocar(IntroWorld& w, engine::GameObject& boton) {
  const engine::Rect r = boton.GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Vector2 centro{r.x + r.width / 2, r.y + r.height / 2};
  // Both phases carry the same finger id, 7, and each gets a frame of its own, so the press and
  // the release are seen as one tap.
  engine::Input::For(w.engine()).InjectTouch(7, engine::TouchPhase::Began, centro);
  w.Paso();
  engine::Input::For(w.engine()).InjectTouch(7, engine::TouchPhase::Ended, centro);
  w.Paso();
}

TEST(IntroVideoControllerTest, FirstStartPlaysTheIntroWithItsSoundToTheEndThenHandsOverOnceWithTheCard) {
  engine::LogCapture log;
  // No clip is given because this test boots PrimeraEscena, registered below, which brings its
  // own. The world's own "Intro" scene is never loaded here; only its "Destino" is used, so that
  // arrivals are counted.
  IntroWorld w(nullptr);
  KemuSceneOptions escenas;
  escenas.trasArranque = IntroWorld::Destino;
  RegisterScenes(w.engine().scenes().registry(), escenas);
  // The checks on framesPlayed and on the 4.0 s heard through the mix need the sound to advance
  // with the stepped clock.
  w.w.world().RenderAudioWithTheClock();
  w.Boot(PrimeraEscena);
  IntroVideoController& c = *w.controller();
  ASSERT_NE(c.clip, nullptr) << "the boot scene holds the shipped intro";
  EXPECT_EQ(c.clip->width(), 270u);
  EXPECT_EQ(c.escenaSiguiente, IntroWorld::Destino);
  EXPECT_EQ(w.engine().FindObjectsOfType<engine::EventSystem>().size(), 1u) << "made for the skip button";

  engine::GameObject* lienzo = Hijo(c.gameObject(), "IntroCanvas");
  ASSERT_NE(lienzo, nullptr);
  for (const char* nombre : {"Fondo", "Video", "AreaSegura", "AreaSegura/BtnOmitir", "AreaSegura/BtnOmitir/Texto"})
    EXPECT_NE(Hijo(*lienzo, nombre), nullptr) << nombre;
  EXPECT_FALSE(c.pantallaVideo()->gameObject().activeSelf()) << "black until the first frame";
  EXPECT_EQ(KemuMusicManager::instancia(), nullptr) << "the theme waits for the video to end";

  ASSERT_TRUE(w.PasosHasta([&] { return c.pantallaVideo()->gameObject().activeInHierarchy(); }, 3));
  // The picture is shown once playback has gone past frame 0, so by now the frame number is above
  // zero.
  EXPECT_GT(c.video()->frame(), 0);
  EXPECT_EQ(c.pantallaVideo()->texture, c.video()->texture());
  const auto sonido = c.video()->audioStream(0);
  ASSERT_NE(sonido, nullptr);
  EXPECT_FLOAT_EQ(sonido->volume(), KemuAudioManager::GeneralVolume());
  EXPECT_GT(sonido->framesPlayed(), 0u);

  Escape(w);
  EXPECT_FALSE(c.saliendo()) << "nothing to skip before the intro was seen";
  EXPECT_FALSE(c.botonOmitir()->activeSelf());

  // The theme starts only once the video has stopped.
  bool musicaConVideo = false;
  // The condition runs before each step, so it also serves to watch every frame for the theme and
  // the video playing together, which a single look at the end would miss.
  ASSERT_TRUE(w.PasosHasta(
      [&] {
        if (KemuMusicManager::instancia() && w.video() && w.video()->isPlaying()) musicaConVideo = true;
        return c.saliendo();
      },
      6));
  EXPECT_FALSE(musicaConVideo);
  EXPECT_EQ(engine::Prefs::GetInt(IntroVideoController::PrefIntroVisto), 1);
  // Read from the disk while the engine is still running, so a value held only in memory would
  // fail here.
  EXPECT_NE(test::ReadFile(w.w.dataPath() + "/prefs.json").find("\"kemu_intro_visto_v1\": {\"int\":1}"),
            std::string::npos)
      << "saved at once, not only at shutdown";
  EXPECT_TRUE(KemuMusicManager::EstaSonando());
  ASSERT_TRUE(w.HastaDestino());
  // Two more seconds give a second, mistaken scene change the time to show up in the arrival
  // count.
  w.PasosPor(2);
  EXPECT_EQ(w.llegadas, 1);
  EXPECT_GT(w.tarjeta, 0.3f) << "the loading card was asked for";
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[Intro] Video terminado; se continua a Destino."), 1);
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[Intro] Sonido del video: 4.0 s por la mezcla."), 1)
      << "the clip's sound, heard to its end";
  EXPECT_EQ(log.countContaining(kSePuedeOmitir), 0);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[Intro]"), 0);
  EXPECT_TRUE(KemuMusicManager::EstaSonando()) << "the theme plays on in the next scene";
}

// Every failure changes scene without marking the intro, so it plays again
// next time and cannot be skipped yet.
TEST(IntroVideoControllerTest, EachFailureHandsOverUnmarkedWithItsWarning) {
  const std::int64_t tam = static_cast<std::int64_t>(test::ReadFile(test::IntroPath()).size());
  // Probed from the real intro and announced for every gated clip, even the one whose bytes are an
  // audio file, so that case fails on its contents and not on what was announced.
  const engine::VideoClipInfo intro = test::Probar(test::IntroPath());
  struct Case {
    const char* nombre;
    std::shared_ptr<ByteGate> gate;  // null: no clip at all
    std::string archivo;             // the bytes played
    std::vector<std::string> avisos;
    // Counted from the last moment the video's time moved on, or from clock zero if it never did.
    // The reader that never delivers therefore has to leave at 10 to 10.2 s, and the stalled one 6
    // to 10 s after its picture stopped.
    double minimo, maximo;  // seconds of the clock before the scene change begins
  };
  const Case cases[] = {
      {"no clip", nullptr, "", {"[Intro] No hay VideoClip asignado; se continua a Destino."}, 0, 0.1},
      {"a reader that never delivers", std::make_shared<ByteGate>(0), test::IntroPath(), {kNoSePrepara}, 10, 10.2},
      {"a reader failing mid-file",
       std::make_shared<ByteGate>(ByteGate::kTodo, tam / 2),
       test::IntroPath(),
       {kPrefijoError},
       0,
       4},
      {"not a video",
       std::make_shared<ByteGate>(),
       std::string(KEMU_SOURCE_DIR) + "/resources/KeMuAudio/Musica/tema_aventura.ogg",
       {kPrefijoError, kNoSePrepara},
       0,
       1},
      {"a reader stalling mid-play", std::make_shared<ByteGate>(tam / 2), test::IntroPath(), {kCongelada}, 6, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    engine::LogCapture log;
    // The world gets the same gate as the clip: its steps then do not wait for a picture the gate
    // is holding back, and its destructor opens the gate so that the decoder's worker can finish.
    IntroWorld w(c.gate ? test::ClipConCompuerta(c.archivo, c.gate, intro) : nullptr, {}, c.gate);
    w.Boot();
    double ultimoAvance = 0, tiempoVideo = 0;
    ASSERT_TRUE(w.PasosHasta(
        [&] {
          // Only a growing time counts as progress; a player stuck at one time leaves ultimoAvance
          // where it was.
          if (engine::VideoPlayer* v = w.video(); v && v->time() > tiempoVideo) {
            tiempoVideo = v->time();
            ultimoAvance = w.ahora();
          }
          return w.controller()->saliendo();
        },
        15));
    const double salida = w.ahora() - ultimoAvance;
    EXPECT_GE(salida, c.minimo);
    EXPECT_LE(salida, c.maximo);
    ASSERT_TRUE(w.HastaDestino());
    EXPECT_EQ(w.llegadas, 1);
    EXPECT_FALSE(Visto());
    for (const std::string& aviso : c.avisos) EXPECT_EQ(log.count(engine::LogLevel::Warning, aviso), 1) << aviso;
    EXPECT_EQ(log.countContaining("[Intro] Video terminado"), 0);
  }
}

// A minute in the background counts for nothing: the frozen spell starts
// again on return, and the video, fed again, plays to its end.
TEST(IntroVideoControllerTest, AMinuteWithoutTheFocusNeverCountsAsFrozen) {
  const std::int64_t tam = static_cast<std::int64_t>(test::ReadFile(test::IntroPath()).size());
  auto gate = std::make_shared<ByteGate>(tam / 2);
  IntroWorld w(test::ClipConCompuerta(test::IntroPath(), gate, test::Probar(test::IntroPath())), {}, gate);
  w.Boot();
  // Held bytes alone are not enough: frames already decoded would still play. Once the queue is
  // empty too, the picture has really stopped and the frozen spell begins.
  ASSERT_TRUE(w.PasosHasta([&] { return gate->reteniendo() && w.video()->queuedFrameCount() == 0; }, 5));
  w.PasosPor(5);  // frozen for 5 s, at most a frame's time less
  w.engine().SetApplicationFocus(false);
  w.PasosPor(60);
  ASSERT_FALSE(w.controller()->saliendo());
  w.engine().SetApplicationFocus(true);
  // Together with the 5 s before the focus was lost this makes 10 s frozen, enough to trigger the
  // exit if the first spell were carried over.
  w.PasosPor(5);
  ASSERT_FALSE(w.controller()->saliendo()) << "frozen for 5 s since the return only";
  gate->Abrir();
  ASSERT_TRUE(w.HastaDestino());
  EXPECT_TRUE(Visto()) << "it ended as it should";
  EXPECT_EQ(w.llegadas, 1);
}

// Seen before: the skip button shows with the picture, and the button or
// Escape leave at once, marked; a second press while leaving does nothing.
TEST(IntroVideoControllerTest, SecondStartOffersTheSkipWithThePictureAndLeavesOnce) {
  struct Case {
    const char* nombre;
    bool conBoton;
  };
  for (const Case c : {Case{"the button", true}, Case{"Escape", false}}) {
    SCOPED_TRACE(c.nombre);
    engine::LogCapture log;
    // yaVisto writes the preference before Boot, so the controller finds it when it starts.
    IntroWorld w(Intro(), {.core = {}, .yaVisto = true});
    w.Boot();
    IntroVideoController& intro = *w.controller();
    EXPECT_TRUE(intro.puedeOmitir());
    ASSERT_TRUE(w.PasosHasta([&] { return intro.botonOmitir()->activeSelf(); }, 3));
    EXPECT_TRUE(intro.pantallaVideo()->gameObject().activeSelf()) << "together with the picture";
    EXPECT_GT(intro.video()->frame(), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Info, kSePuedeOmitir), 1);
    // Half a second with the button on offer and nobody touching it: showing it must not end the
    // intro by itself.
    w.PasosPor(0.5);
    EXPECT_FALSE(intro.saliendo());
    if (c.conBoton) {
      Tocar(w, *intro.botonOmitir());
    } else {
      Escape(w);
    }
    EXPECT_TRUE(intro.saliendo());
    EXPECT_FALSE(intro.video()->isPlaying()) << "stopped on leaving";
    // The click is still accepted while the scene is leaving, so it is the controller, not a
    // disabled button, that has to ignore the second press.
    EXPECT_TRUE(intro.botonOmitir()->GetComponent<engine::Button>()->Click()) << "a second press...";
    Escape(w);
    ASSERT_TRUE(w.HastaDestino());
    w.PasosPor(1);
    EXPECT_EQ(w.llegadas, 1) << "...changes nothing";
    EXPECT_TRUE(Visto());
    EXPECT_EQ(log.countContaining("[Intro] Video terminado"), 0);
  }
}

// A clip that shows its first picture and no other: the button comes 2 s
// after playing began.
TEST(IntroVideoControllerTest, SecondStartOffersTheSkipAfterTwoSecondsWithoutASecondPicture) {
  auto gate = std::make_shared<ByteGate>(0);
  IntroWorld w(test::ClipConCompuerta(test::IntroPath(), gate, test::Probar(test::IntroPath())),
               {.core = {}, .yaVisto = true}, gate);
  w.Boot();
  IntroVideoController& intro = *w.controller();
  w.Paso();  // the player comes at the start
  ASSERT_NE(intro.video(), nullptr);
  // The reader lets the bytes through a few at a time, as far as the first
  // picture, and no further.
  for (std::int64_t permitidos = 64; !intro.video()->isPrepared(); permitidos += 64) {
    // Taken before more bytes are allowed, so the wait below is for a new hold at the new limit
    // and not for the one already in place. By then the decoder has used up what it was given.
    const int antes = gate->retenidas();
    gate->Permitir(permitidos);
    ASSERT_TRUE(gate->EsperarRetenida(antes));
    // A step of zero seconds lets the player take in what the decoder did without using up any of
    // the time measured below.
    w.w.world().Step(0);
    ASSERT_LT(permitidos, 64 * 1024) << "no first picture";
  }
  w.Paso();
  ASSERT_TRUE(intro.video()->isPlaying());
  const double inicio = w.ahora();
  ASSERT_TRUE(w.PasosHasta([&] { return intro.botonOmitir()->activeSelf(); }, 3));
  EXPECT_EQ(intro.video()->frame(), 0);
  // The tolerance is a frame and a half, 0.05 s, since the button can only appear on a step of the
  // clock. The frame number still being 0 shows that the wait brought it and not a second picture.
  EXPECT_NEAR(w.ahora() - inicio, IntroVideoController::EsperaPrimerFotograma, IntroWorld::kDt * 1.5);
  EXPECT_TRUE(intro.pantallaVideo()->gameObject().activeSelf());
}

TEST(IntroVideoControllerTest, ALandscapeClipIsLetterBoxedOverBlack) {
  IntroWorld w(engine::VideoClip::FromFile(test::PaisajePath()));
  w.Boot();
  IntroVideoController& intro = *w.controller();
  ASSERT_TRUE(w.PasosHasta([&] { return intro.pantallaVideo()->gameObject().activeSelf(); }, 3));
  const engine::Rect video = intro.pantallaVideo()->rectTransform()->CanvasRect();
  EXPECT_NEAR(video.width, 1080, 1e-3);
  // A 16:9 clip across the full 1080 width is 1080 * 9 / 16 = 607.5 high, which leaves a band of
  // 656.25 on either side of it.
  EXPECT_NEAR(video.height, 607.5, 1e-3);
  EXPECT_NEAR(video.y, (1920 - 607.5) / 2, 1e-3);
  engine::GameObject& fondo = *Hijo(intro.gameObject(), "IntroCanvas/Fondo");
  const engine::Rect negro = fondo.GetComponent<engine::RectTransform>()->CanvasRect();
  EXPECT_EQ(negro, (engine::Rect{0, 0, 1080, 1920}));
  EXPECT_EQ(fondo.GetComponent<engine::Image>()->color, engine::Color::black());
  // The point is the middle of the screen, inside the picture, so the empty list covers both the
  // picture and the backdrop behind it.
  EXPECT_TRUE(engine::UIHitTest::RaycastAll(w.engine(), {540, 960}).empty()) << "the picture takes no taps";
}

TEST(IntroVideoControllerTest, TheSkipLabelIsInTheCurrentLanguageOrShowsItsKey) {
  struct Case {
    DialogueLanguage idioma;
    bool sinTabla;
    const char* texto;
  };
  const Case cases[] = {
      {DialogueLanguage::Spanish, false, "Saltar  \u203A"},
      {DialogueLanguage::English, false, "Skip  \u203A"},
      {DialogueLanguage::German, false, "\u00DCberspringen  \u203A"},
      {DialogueLanguage::English, true, "[intro.omitir]  \u203A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    // Declared before the world, so the empty folder is removed only after the world using it is
    // gone.
    test::TempFolder vacio;
    IntroWorldOptions o;
    // With an empty resources folder there is no table of texts to load, and the label falls back
    // to its key in brackets.
    if (c.sinTabla) o.core.resourcesRoot = vacio.path();
    IntroWorld w(nullptr, o);
    // Set before Boot because the label is written while the intro scene starts. No clip is
    // needed: the label is there even when the intro has nothing to play.
    LocalizationSettings::SetLanguage(c.idioma);
    w.Boot();
    const engine::Text& texto = *w.controller()->txtOmitir();
    EXPECT_EQ(texto.text, c.texto);
    EXPECT_EQ(texto.fontSize, 44);
    EXPECT_EQ(texto.alignment, engine::TextAnchor::MiddleCenter);
    const engine::RectTransform& boton = *w.controller()->botonOmitir()->GetComponent<engine::RectTransform>();
    // The button starts at x = 580 and y = 1780, which leaves 40 units between its far edges and
    // those of the 1080 by 1920 canvas.
    EXPECT_EQ(boton.CanvasRect(), (engine::Rect{1080 - 40 - 460, 1920 - 40 - 100, 460, 100}));
  }
}

}  // namespace
}  // namespace kemu
