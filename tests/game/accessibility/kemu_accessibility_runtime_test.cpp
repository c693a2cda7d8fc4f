// The runtime's life (one per process, persistent) and its large-text pass.

#include "game/accessibility/kemu_accessibility_runtime.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "game/core/kemu_accessibility.h"
#include "game/ui/kemu_texto_uitk.h"
#include "tests/engine/ui/document/document_world.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(KemuAccessibilityRuntimeTest, CrearMakesOnePersistentRuntimeAndASecondRemovesItsObject) {
  test::TestWorld w;
  KemuAccessibilityRuntime::Crear();
  KemuAccessibilityRuntime* runtime = KemuAccessibilityRuntime::Instance();
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->gameObject().name(), KemuAccessibilityRuntime::NombreObjeto);
  EXPECT_EQ(runtime->executionOrder(), -900) << "before the default components";
  // A second Crear() while an instance lives must add nothing, which the count of one proves.
  KemuAccessibilityRuntime::Crear();
  EXPECT_EQ(w.engine().FindObjectsOfType<KemuAccessibilityRuntime>().size(), 1u);

  engine::GameObject* other = w.engine().CreateObject("Escena");
  other->AddComponent<KemuAccessibilityRuntime>();
  w.Step();
  EXPECT_EQ(w.engine().Find("Escena"), nullptr) << "the second runtime took its object along";
  EXPECT_EQ(KemuAccessibilityRuntime::Instance(), runtime);

  // Destroy takes effect with the frame stepped next, so Instance() is read only after that
  // Step(). The last Crear() then shows that the one-instance rule tests for a living runtime and
  // not for whether one was ever made.
  w.engine().Destroy(&runtime->gameObject());
  w.Step();
  EXPECT_EQ(KemuAccessibilityRuntime::Instance(), nullptr);
  KemuAccessibilityRuntime::Crear();
  EXPECT_NE(KemuAccessibilityRuntime::Instance(), nullptr) << "a new one can be made once it is gone";
}

TEST(KemuAccessibilityRuntimeTest, TheMenuRootFollowsLargeTextWithinFourTenthsOfASecond) {
  engine::test::DocumentWorld d;
  engine::UIDocument* menu = d.AddDocument("tarjeta", "tarjeta");
  engine::VisualElement& raiz = *menu->rootVisualElement();
  // Guards the set-up: the class checks below mean something only if the document's root carries
  // the name kNombreRaiz.
  ASSERT_EQ(raiz.name(), KemuTextoUITK::kNombreRaiz);
  KemuAccessibilityRuntime::Crear();
  d.world().Step();
  EXPECT_FALSE(raiz.ClassListContains(KemuTextoUITK::kClaseTextoGrande));

  // On comes first because the class starts absent; the off pass then has a class to remove and
  // cannot succeed merely because nothing ever happened.
  for (const bool grande : {true, false}) {
    SCOPED_TRACE(grande ? "on" : "off");
    d.world().StepFor(1.0);  // well past the last pass, so the next one is at most 0.4 s away
    KemuAccessibility::SetTextoGrande(grande);
    // Just over the 0.4 s between passes, so one pass must fall inside the window wherever the
    // last one landed.
    d.world().StepFor(0.41);
    EXPECT_EQ(raiz.ClassListContains(KemuTextoUITK::kClaseTextoGrande), grande);
  }
}

}  // namespace
}  // namespace kemu
