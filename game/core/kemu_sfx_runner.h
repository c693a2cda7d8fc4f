#pragma once
// The persistent "KemuSfx" object that plays every effect. It is made before
// the first scene loads and holds eight voices made once, so effects never
// allocate sources while playing; when all eight are busy the next effect
// takes over the voices in turn. Four times a second (and right after each
// scene load) it hooks the interface click onto every canvas button and
// every shown document of all loaded scenes, each once; at the end of each
// frame it plays the click that was asked for, unless a named effect played
// in the same frame or the last click was under 0.06 s ago. Twice a second it
// makes sure exactly one audio listener exists, its own when no other does,
// so effects are heard in a scene without a listening camera.

#include <array>
#include <cstddef>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace engine {
class AudioListener;
class AudioSource;
class Scene;
class UIDocument;
class VisualElement;
struct ClickEvent;
enum class LoadSceneMode;
}  // namespace engine

namespace kemu {

class KemuSfxRunner : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuSfx";
  static constexpr int TamanoPool = 8;
  static constexpr float IntervaloEscaneo = 0.25f;
  static constexpr float IntervaloListener = 0.5f;
  static constexpr float SeparacionClics = 0.06f;
  static constexpr std::size_t MaxEnganchados = 2048;
  static constexpr std::size_t MaxRaices = 256;
  static constexpr int ProfundidadClic = 12;  // the clicked element and 11 ancestors
  // The component a canvas button carries when it is the dialogue's tap-to-advance.
  static constexpr const char* TipoBotonDialogo = "DialogueTapButton";

  // Start hook (before the first scene loads): forgets a previous runner and makes one.
  static void Arrancar();
  // The live runner, made when there is none; null without a running engine.
  static KemuSfxRunner* Asegurar();
  static KemuSfxRunner* instancia();

  // Plays `clip` on a free voice, or on the next one in turn when all are busy.
  void Tocar(const engine::AudioClipPtr& clip, float volumen, float pitch);

  // One hooking pass: documents, then canvas buttons.
  void Escanear();
  // The audio listener upkeep.
  void RevisarListener();

  const std::array<engine::Ref<engine::AudioSource>, TamanoPool>& pool() const { return _pool; }
  const engine::AudioListener* miListener() const { return _miListener.get(); }
  std::size_t enganchados() const { return _enganchados.size(); }
  std::size_t raices() const { return _raices.size(); }

  // The key the click listener is held under on every button's click event.
  static const void* ClaveClic();

  // The document click handler: walks from the clicked element toward the root.
  static void AlClicDocumento(engine::ClickEvent& evento);

  int executionOrder() const override { return 30000; }  // the click is decided after everything else

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct RaizEnganchada {
    const engine::VisualElement* raiz;
    engine::Ref<engine::UIDocument> documento;
  };

  void CrearPool();
  void EngancharBotones();
  void EngancharDocumentos();
  bool RaizConocida(const engine::UIDocument& documento, const engine::VisualElement* raiz);
  // Adds the identity; false when it was there already.
  bool Recordar(engine::ObjectId id);
  void AlCargarEscena(engine::Scene& escena, engine::LoadSceneMode modo);

  std::array<engine::Ref<engine::AudioSource>, TamanoPool> _pool;
  int _siguiente = 0;
  double _proximoEscaneo = 0;
  std::vector<engine::ObjectId> _enganchados;  // sorted; capacity kept for the steady frame
  double _ultimaSeleccion = -10;
  engine::Ref<engine::AudioListener> _miListener;
  double _proximoListener = 0;
  std::vector<RaizEnganchada> _raices;
  engine::ListenerId _escenaCargada = 0;
  bool _esInstancia = false;
};

}  // namespace kemu
