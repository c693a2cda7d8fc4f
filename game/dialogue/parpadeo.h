#pragma once
// Makes a character blink by swapping its face texture between open and
// closed eyes while it talks (or all the time, without an animator to ask).
// While talking the first blink comes primerParpadeo after talking starts;
// the eyes stay closed duracionParpadeo, then open for a random 0.5 to 1.5
// times frecuenciaPromedio, drawn from the engine's random source.
//
// The face is the renderer's own instance of its material materialIndex; the
// texture goes into each of the two slots face materials use ("_BaseMap",
// "_MainTex") that the material has. Without faceRenderer the face is found
// by name among the object's renderers (see Awake). Set-up happens once, when
// the component is created; without a face or eye textures it warns and
// switches itself off. At most one per object: a second removes itself.

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace kemu {

class Parpadeo : public engine::Component {
 public:
  std::shared_ptr<engine::Texture2D> ojosAbiertos;  // absent: the face material's main texture at set-up
  std::shared_ptr<engine::Texture2D> ojosCerrados;  // required
  engine::Ref<engine::Renderer> faceRenderer;       // absent: searched by name
  int materialIndex = 0;                            // the face material within the renderer
  bool soloAlHablar = true;                         // blink only while talking in a dialogue
  std::string isTalkingParam = "IsTalking";
  engine::Ref<engine::Animator> animator;  // absent: the nearest on this object or its parents
  float frecuenciaPromedio = 3.0f;         // mean seconds between blinks (0.5 to 20)
  float duracionParpadeo = 0.12f;          // seconds the eyes stay closed (0.01 to 1)
  float primerParpadeo = 0.6f;             // seconds from the start of talking to the first blink

  bool estaListo() const { return listo; }
  bool estaCerrado() const { return cerrado; }
  const std::shared_ptr<engine::Material>& material() const { return mat; }

  // The face among `root`'s renderers (inactive ones too) named "cabeza",
  // "caca", "cara" or "head" in any case: the first whose main texture has
  // "ojos" in its name, else the first of them, else none.
  static engine::Renderer* FindFaceRenderer(const engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool SetUp();
  bool Talking() const;
  void Show(const std::shared_ptr<engine::Texture2D>& texture);
  void Fail(const char* note);

  std::shared_ptr<engine::Material> mat;  // the renderer's own instance
  bool tieneParametro = false;
  bool cerrado = false;
  float timer = 0;
  bool eraHablando = false;
  bool listo = false;
};

}  // namespace kemu
