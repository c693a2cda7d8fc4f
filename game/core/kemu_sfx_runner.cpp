/*
 * Collects interface clicks and plays effects on a fixed pool of voices. Update runs two timers,
 * one hooking new buttons and document roots, the other tending the listener. The hooks do no more
 * than call KemuSfx::Seleccion; LateUpdate then settles the pending click and sends it through
 * KemuSfx::Reproducir, which ends in Tocar like the other effects. Awake must win the singleton
 * slot before anything else is set up.
 */
#include "game/core/kemu_sfx_runner.h"

#include <algorithm>
#include <string_view>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/kemu_sfx.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuSfxRunner>;

// Stands for the click listener on every button, so it is held at most once.
constexpr char kClaveClic = 0;

// Matched as case-sensitive substrings, so "btn-primary" and "menu-button" both count as controls.
constexpr std::string_view kClasesDeControl[] = {"btn", "button", "boton", "chip", "tab"};

bool EsControl(engine::ElementKind kind) {
  switch (kind) {
    case engine::ElementKind::Button:
    case engine::ElementKind::Toggle:
    case engine::ElementKind::DropdownField:
    case engine::ElementKind::RadioButton:
      return true;
    default:
      return false;
  }
}

bool TieneClaseDeControl(const engine::VisualElement& el) {
  for (const std::string& cls : el.GetClasses())
    for (std::string_view sub : kClasesDeControl)
      if (cls.find(sub) != std::string::npos) return true;
  return false;
}

bool EsBotonDeDialogo(const engine::GameObject& obj) {
  for (const auto& c : obj.components())
    if (c->reportedTypeName() == KemuSfxRunner::TipoBotonDialogo) return true;
  return false;
}

}  // namespace

KemuSfxRunner* KemuSfxRunner::instancia() { return Singleton::Instance(); }
const void* KemuSfxRunner::ClaveClic() { return &kClaveClic; }

void KemuSfxRunner::Arrancar() {
  // Emptied first, or Asegurar could hand back the previous runner instead of making one.
  Singleton::Set(nullptr);
  Asegurar();
}

KemuSfxRunner* KemuSfxRunner::Asegurar() {
  if (KemuSfxRunner* vivo = instancia()) return vivo;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  // No runner is made once quitting has been requested, so a late effect does not create objects
  // during shutdown.
  if (e == nullptr || e->quitRequested()) return nullptr;
  engine::GameObject* obj = e->CreateObject(NombreObjeto);
  e->DontDestroyOnLoad(obj);
  obj->AddComponent<KemuSfxRunner>();
  return instancia();
}

void KemuSfxRunner::Awake() {
  // A second instance leaves here without voices or a subscription. Its _esInstancia stays false,
  // so its OnDestroy does not release the slot held by the first.
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) return;
  _esInstancia = true;
  CrearPool();
  _enganchados.reserve(MaxEnganchados + 1);
  _raices.reserve(MaxRaices + 1);
  _escenaCargada = gameObject().engine().scenes().sceneLoaded.Subscribe(
      [this](engine::Scene& escena, engine::LoadSceneMode modo) { AlCargarEscena(escena, modo); });
}

void KemuSfxRunner::CrearPool() {
  for (auto& voz : _pool) {
    auto* fuente = gameObject().AddComponent<engine::AudioSource>();
    fuente->playOnAwake = false;
    // Fully 2D: loudness does not depend on how far the listener is from this object.
    fuente->spatialBlend = 0;
    fuente->SetLoop(false);
    fuente->bypassEffects = true;
    fuente->bypassListenerEffects = true;
    voz.Reset(fuente);
  }
}

void KemuSfxRunner::OnDestroy() {
  if (!_esInstancia) return;
  gameObject().engine().scenes().sceneLoaded.Unsubscribe(_escenaCargada);
  Singleton::Release(*this);
}

void KemuSfxRunner::AlCargarEscena(engine::Scene&, engine::LoadSceneMode) { Escanear(); }

void KemuSfxRunner::Update() {
  const double ahora = engine::Time::unscaledTime();
  // Both deadlines start at 0, so the first Update does both jobs. The next one is counted from
  // now: a scan at 10.40 sets 10.65, and a long stall leads to one scan, not a burst. Unscaled
  // time keeps this going while the game is paused.
  if (ahora >= _proximoEscaneo) {
    _proximoEscaneo = ahora + IntervaloEscaneo;
    Escanear();
  }
  if (ahora >= _proximoListener) {
    _proximoListener = ahora + IntervaloListener;
    RevisarListener();
  }
}

void KemuSfxRunner::LateUpdate() {
  if (!KemuSfx::SeleccionPendiente) return;
  // Cleared before the tests below, so a click that yields is dropped and not carried into the
  // next frame.
  KemuSfx::SeleccionPendiente = false;
  if (KemuSfx::UltimoEspecificoFrame == engine::Time::frameCount()) return;
  const double ahora = engine::Time::unscaledTime();
  // Measured from the last click played, not the last one asked for: after a click at 5.00, one at
  // 5.04 is dropped and one at 5.07 plays.
  if (ahora - _ultimaSeleccion < SeparacionClics) return;
  _ultimaSeleccion = ahora;
  KemuSfx::Reproducir(KemuSfx::Tipo::Seleccion);
}

void KemuSfxRunner::Tocar(const engine::AudioClipPtr& clip, float volumen, float pitch) {
  engine::AudioSource* voz = nullptr;
  for (const auto& v : _pool) {
    if (v && !v->isPlaying()) {
      voz = v.get();
      break;
    }
  }
  if (voz == nullptr) {
    voz = _pool[static_cast<std::size_t>(_siguiente)].get();
    // Moves on only when a busy voice is taken over, wrapping from 7 to 0, so consecutive
    // takeovers hit different voices.
    _siguiente = (_siguiente + 1) % TamanoPool;
  }
  if (voz == nullptr) return;  // a voice destroyed from outside: this effect is lost, not the run
  voz->SetPitch(pitch);
  voz->SetClip(clip);
  voz->SetVolume(volumen);
  voz->Play();
}

void KemuSfxRunner::Escanear() {
  EngancharDocumentos();
  EngancharBotones();
}

// Binary search keeps the list sorted and free of duplicates: with 3 and 9 held, 5 goes between
// them and returns true, while 9 returns false.
bool KemuSfxRunner::Recordar(engine::ObjectId id) {
  const auto it = std::lower_bound(_enganchados.begin(), _enganchados.end(), id);
  if (it != _enganchados.end() && *it == id) return false;
  _enganchados.insert(it, id);
  return true;
}

void KemuSfxRunner::EngancharBotones() {
  gameObject().engine().ForEachObjectOfType<engine::Button>(
      [this](engine::Button* boton) {
        // Recordar comes first so that a dialogue button is remembered too, and its components are
        // not searched again on the next pass.
        if (!Recordar(boton->gameObject().id()) || EsBotonDeDialogo(boton->gameObject())) return;
        boton->onClick.Resubscribe(&kClaveClic, [] { KemuSfx::Seleccion(); });
      },
      true);
  // Hooked again on later passes, harmlessly: the click is held once per button.
  if (_enganchados.size() > MaxEnganchados) _enganchados.clear();
}

// Both the address and the document must match, since an address alone can be reused by another
// document's root.
bool KemuSfxRunner::RaizConocida(const engine::UIDocument& documento, const engine::VisualElement* raiz) {
  return std::any_of(_raices.begin(), _raices.end(), [&](const RaizEnganchada& r) {
    return r.raiz == raiz && r.documento.get() == &documento;
  });
}

void KemuSfxRunner::EngancharDocumentos() {
  // A root its document no longer shows is forgotten, so a new root built at
  // the same address is hooked again.
  std::erase_if(_raices, [](const RaizEnganchada& r) {
    const engine::UIDocument* d = r.documento.get();
    return d == nullptr || d->rootVisualElement() != r.raiz;
  });
  gameObject().engine().ForEachObjectOfType<engine::UIDocument>([this](engine::UIDocument* documento) {
    engine::VisualElement* raiz = documento->rootVisualElement();
    // A document that is disabled or has no root yet is not recorded, so a later pass can still
    // hook it.
    if (raiz == nullptr || !documento->isActiveAndEnabled() || RaizConocida(*documento, raiz)) return;
    _raices.push_back({raiz, engine::Ref<engine::UIDocument>(documento)});
    // Listening on the way down lets the root see the click before a handler on the target can
    // stop it.
    raiz->RegisterCallback([](engine::ClickEvent& evento) { AlClicDocumento(evento); },
                           engine::TrickleDown::TrickleDown);
  });
  if (_raices.size() > MaxRaices) _raices.clear();
}

// The nearest control decides. For a label inside a button, level 0 is the label and level 1 the
// button, which asks for one click and ends the walk. A disabled element met before that ends it
// in silence.
void KemuSfxRunner::AlClicDocumento(engine::ClickEvent& evento) {
  const engine::VisualElement* el = evento.target;
  for (int nivel = 0; el != nullptr && nivel < ProfundidadClic; ++nivel, el = el->parent()) {
    if (!el->enabledInHierarchy()) return;
    if (EsControl(el->kind()) || TieneClaseDeControl(*el)) {
      KemuSfx::Seleccion();
      return;
    }
  }
}

void KemuSfxRunner::RevisarListener() {
  bool otro = false;
  const engine::AudioListener* mio = _miListener.get();
  gameObject().engine().ForEachObjectOfType<engine::AudioListener>([&](engine::AudioListener* l) {
    // The runner's own listener is left out of the search; counted, it would cause its own removal
    // at the next check.
    if (l != mio && l->enabled()) otro = true;
  });
  if (otro) {
    if (mio != nullptr) gameObject().engine().Destroy(_miListener.get());
    // Emptied so that a later check can add a new listener once the other one is gone.
    _miListener.Reset();
  } else if (mio == nullptr) {
    _miListener.Reset(gameObject().AddComponent<engine::AudioListener>());
  }
}

}  // namespace kemu
