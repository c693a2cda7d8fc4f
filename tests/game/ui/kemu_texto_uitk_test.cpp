// The large-text class follows the setting on the menu's root element.

#include "game/ui/kemu_texto_uitk.h"

#include <gtest/gtest.h>

#include "game/core/kemu_accessibility.h"
#include "tests/engine/ui/document/document_world.h"

namespace kemu {
namespace {

using engine::test::DocumentWorld;

// SetTextoGrande changes the setting and Procesar carries it over to the documents, so the test
// calls Procesar after each change before it looks at the class.
TEST(KemuTextoUITKTest, TheMenuRootFollowsTheLargeTextSetting) {
  DocumentWorld w;
  engine::UIDocument* menu = w.AddDocument("tarjeta", "tarjeta");
  // A second document is open so that a class put on every root would be noticed.
  engine::UIDocument* otro = w.AddDocument("fixture", "fixture", 1);
  engine::VisualElement& raiz = *menu->rootVisualElement();
  ASSERT_EQ(raiz.name(), KemuTextoUITK::kNombreRaiz);

  KemuTextoUITK::Procesar(w.engine());
  EXPECT_FALSE(raiz.ClassListContains("texto-grande")) << "off on a fresh install";

  KemuAccessibility::SetTextoGrande(true);
  EXPECT_TRUE(KemuAccessibility::TextoGrande());
  KemuTextoUITK::Procesar(w.engine());
  EXPECT_TRUE(raiz.ClassListContains("texto-grande"));
  EXPECT_FALSE(otro->rootVisualElement()->ClassListContains("texto-grande")) << "only the menu's root";

  KemuAccessibility::SetTextoGrande(false);
  // Turning the setting off has to remove the class again, not just stop adding it.
  KemuTextoUITK::Procesar(w.engine());
  EXPECT_FALSE(raiz.ClassListContains("texto-grande"));
  // A null root must be accepted; the check is that the call returns.
  KemuTextoUITK::Aplicar(nullptr);
}

}  // namespace
}  // namespace kemu
