#pragma once
// The intro on a manual clock: a boot scene holding the controller with a
// chosen clip, a destination scene, and a reader the test can hold or fail at
// any byte of the clip. The decoder works on its own thread at its own pace,
// so each step first waits for the picture due, as a device decoding in real
// time has it when the clock gets there; a read the test holds is not waited for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/store/preference_store.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_player.h"
#include "engine/video/video_session.h"
#include "game/core/kemu_scene_transition.h"
#include "game/scenes/intro_video_controller.h"
#include "tests/game/core/core_test_world.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

namespace kemu::test {

inline std::string IntroPath() { return std::string(KEMU_SOURCE_DIR) + "/resources/KeMuVideo/intro_kemu.mp4"; }
inline std::string PaisajePath() { return TestDataPath("video/paisaje_16x9.mp4"); }

// How far readers may go into the clip. Reads past `permitidos` wait until
// the test allows more; reads from `fallaEn` on fail.
class ByteGate {
 public:
  static constexpr std::int64_t kTodo = std::numeric_limits<std::int64_t>::max();

  explicit ByteGate(std::int64_t permitidos = kTodo, std::int64_t fallaEn = kTodo)
      : permitidos_(permitidos), fallaEn_(fallaEn) {}
  void Permitir(std::int64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      permitidos_ = bytes;
    }
    changed_.notify_all();
  }
  void Abrir() { Permitir(kTodo); }
  // A reader is waiting now, and the gate still holds it (one just let
  // through may not have woken yet).
  bool reteniendo() {
    std::lock_guard lock(mutex_);
    return esperando_ > 0 && esperandoEn_ >= permitidos_;
  }
  // Reads that have had to wait so far.
  int retenidas() {
    std::lock_guard lock(mutex_);
    return retenidas_;
  }
  // Until more than `antes` reads have had to wait; false after `within`.
  bool EsperarRetenida(int antes, std::chrono::milliseconds within = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return retenidas_ > antes && esperando_ > 0; });
  }

  // Reader side: how many of `wanted` bytes at `at` may be read (0 at the
  // end of `size`), waiting while none may; -1 for a failed read.
  std::int64_t Pasar(std::int64_t at, std::int64_t wanted, std::int64_t size) {
    std::unique_lock lock(mutex_);
    if (at >= fallaEn_) return -1;
    if (at >= size) return 0;
    if (at >= permitidos_) {
      ++retenidas_;
      ++esperando_;
      esperandoEn_ = at;
      changed_.notify_all();
      changed_.wait(lock, [&] { return at < permitidos_; });
      --esperando_;
      if (at >= fallaEn_) return -1;
    }
    return std::min({wanted, permitidos_ - at, fallaEn_ - at, size - at});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t permitidos_;
  std::int64_t fallaEn_;
  int retenidas_ = 0;
  int esperando_ = 0;
  std::int64_t esperandoEn_ = 0;  // where the waiting reader is
};

// A clip's bytes from memory, through a gate.
class GatedReader : public engine::VideoReader {
 public:
  GatedReader(std::shared_ptr<const std::string> bytes, std::shared_ptr<ByteGate> gate)
      : bytes_(std::move(bytes)), gate_(std::move(gate)) {}
  std::int64_t Read(std::span<std::uint8_t> out) override {
    const std::int64_t n = gate_->Pasar(at_, static_cast<std::int64_t>(out.size()), Size());
    if (n <= 0) return n;
    std::copy_n(bytes_->data() + at_, n, out.data());
    at_ += n;
    return n;
  }
  bool Seek(std::int64_t offset) override {
    if (offset < 0 || offset > Size()) return false;
    at_ = offset;
    return true;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_->size()); }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::shared_ptr<ByteGate> gate_;
  std::int64_t at_ = 0;
};

// The file `path` played through `gate`, announced with what `probado` holds.
inline std::shared_ptr<const engine::VideoClip> ClipConCompuerta(const std::string& path,
                                                                 std::shared_ptr<ByteGate> gate,
                                                                 const engine::VideoClipInfo& probado) {
  auto bytes = std::make_shared<const std::string>(ReadFile(path));
  return engine::VideoClip::WithReader([bytes, gate] { return std::make_unique<GatedReader>(bytes, gate); }, probado,
                                       "intro_de_prueba");
}

inline engine::VideoClipInfo Probar(const std::string& path) {
  auto clip = engine::VideoClip::FromFile(path);
  EXPECT_NE(clip, nullptr) << path;
  return clip ? clip->info() : engine::VideoClipInfo{};
}

struct IntroWorldOptions {
  CoreWorldOptions core;
  bool yaVisto = false;  // the intro was watched on this device before
};

// "Intro" holds the controller and hands over to "Destino".
class IntroWorld {
 public:
  static constexpr double kDt = 1.0 / 30;
  static constexpr const char* Destino = "Destino";

  explicit IntroWorld(std::shared_ptr<const engine::VideoClip> clip, IntroWorldOptions o = {},
                      std::shared_ptr<ByteGate> gate = nullptr)
      : w(mundo_.emplace(o.core)), gate_(std::move(gate)) {
    engine().device().SetScreenSize(1080, 1920);
    w.AddScene("Intro", 0.0, [clip](engine::Engine& e, engine::Scene&) {
      auto* c = e.CreateObject("IntroVideo")->AddComponent<IntroVideoController>();
      c->clip = clip;
      c->escenaSiguiente = Destino;
    });
    w.AddScene(Destino);
    engine().scenes().sceneLoaded.Subscribe([this](engine::Scene& s, engine::LoadSceneMode) {
      if (s.name() == Destino) ++llegadas;
    });
    if (o.yaVisto) engine::Prefs::SetInt(IntroVideoController::PrefIntroVisto, 1);
  }
  // The players let their workers go with the engine; those left on held
  // reads go once they may read on.
  ~IntroWorld() {
    mundo_.reset();
    if (gate_) gate_->Abrir();
    EXPECT_TRUE(engine::VideoSession::WaitForWorkers(std::chrono::seconds(60)));
  }

  void Boot(const std::string& first = "Intro") {
    w.Boot(first);
    intro = engine().FindObjectOfType<IntroVideoController>();
    ASSERT_TRUE(intro);
  }
  engine::Engine& engine() { return w.engine(); }
  // Empty once the intro's scene is gone.
  IntroVideoController* controller() { return intro.get(); }
  engine::VideoPlayer* video() { return intro ? intro->video() : nullptr; }

  // One frame of `dt` once the decoder has the next picture ready, or cannot
  // have it: a read held, playing over, the intro gone.
  void Paso(double dt = kDt) {
    engine::VideoPlayer* v = video();
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (v != nullptr && !intro->saliendo() && !(v->isPrepared() && !v->isPlaying()) &&
           !(gate_ && gate_->reteniendo()) && std::chrono::steady_clock::now() < hasta) {
      if (v->WaitForDecoder(1, std::chrono::milliseconds(20))) break;
    }
    w.world().Step(dt);
  }
  void PasosPor(double segundos) {
    for (int i = 0, n = static_cast<int>(segundos / kDt + 0.5); i < n; ++i) Paso();
  }
  // Steps until `done` holds, at most `segundos` of the clock.
  template <typename Pred>
  bool PasosHasta(Pred done, double segundos) {
    for (int i = 0, n = static_cast<int>(segundos / kDt + 0.5); i < n; ++i) {
      if (done()) return true;
      Paso();
    }
    return done();
  }
  // Until the scene change has begun and the next scene is up, the card's
  // largest opacity seen on the way noted.
  bool HastaDestino(double segundos = 30) {
    return PasosHasta(
        [&] {
          if (KemuSceneTransition* t = KemuSceneTransition::Instancia())
            tarjeta = std::max(tarjeta, t->opacidadMarca());
          return llegadas > 0 && !KemuSceneTransition::Instancia()->transicionEnCurso();
        },
        segundos);
  }
  double ahora() { return engine().times().unscaledTime; }

 private:
  std::optional<CoreWorld> mundo_;

 public:
  CoreWorld& w;
  engine::Ref<IntroVideoController> intro;
  int llegadas = 0;   // loads of the destination
  float tarjeta = 0;  // the loading card's largest opacity seen

 private:
  std::shared_ptr<ByteGate> gate_;
};

}  // namespace kemu::test
