// Object templates: read once as a typed asset, built into independent
// objects that share the template's one mesh and its materials.

#include "engine/templates/object_template.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/image_asset.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/templates/template_instantiator.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"
#include "tests/support/tile_server.h"

namespace kemu::test {
namespace {

using engine::AnimatorParameterType;
using engine::Bounds;
using engine::GameObject;
using engine::LoadAsset;
using engine::ObjectTemplate;
using engine::Vector3;

// The full template: a static box mesh with two materials, a trigger collider and two children,
// one of them inactive, skinned and animated. The root has no "name", so the file stem must supply
// it, and both texture slots of the second material use the same image.
constexpr const char* kCathedral = R"({
  "tag": "Edificio", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
  "mesh": { "box": { "center": [0, 10, 0], "size": [40, 20, 60] },
            "materials": [ { "name": "Piedra", "color": [0.9, 0.9, 0.85, 1] },
                           { "name": "Vidriera", "shader": "Lit",
                             "textures": { "_BaseMap": "Art/stone", "_MainTex": "Art/stone" } } ] },
  "collider": { "box": { "center": [0, 10, 0], "size": [40, 20, 60] }, "isTrigger": true },
  "children": [
    { "name": "Entrada", "tag": "Entrada", "position": [0, 0, 30] },
    { "name": "Anfitriona", "active": false, "mesh": { "skinned": true, "box": { "size": [1, 2, 1] } },
      "animator": { "parameters": [ { "name": "IsTalking", "type": "bool" }, { "name": "Emotion", "type": "int" } ] } }
  ] })";

// Puts the template files, the image they use and the world in one place. `temp` is itself the
// resource root, so asset paths such as "Art/stone" are relative to it, and it is declared first
// because `folder` is opened on its path.
class ObjectTemplateTest : public ::testing::Test {
 protected:
  // The image must exist before a template that refers to it is loaded: a missing one makes the
  // load fail.
  ObjectTemplateTest() { WriteFile(temp / "Art/stone.png", TileServer::Png(4, {128, 128, 128, 255})); }

  // Writes the JSON as a file and loads it as an asset. A path already loaded gives back the same
  // asset, so each text within a test needs its own stem; a reused one would return the earlier
  // template.
  engine::AssetResult<ObjectTemplate> Load(const std::string& stem, const std::string& json) {
    WriteFile(temp / ("Models/" + stem + ".json"), json);
    return LoadAsset<ObjectTemplate>(folder, "Models/" + stem);
  }

  TempFolder temp;
  engine::ResourceFolder folder{temp.path()};
  TestWorld world;
};

TEST_F(ObjectTemplateTest, InstancesAreIndependentObjectsSharingOneMeshAndTheMaterials) {
  const auto cathedral = Load("catedral", kCathedral);
  ASSERT_TRUE(cathedral.ok()) << cathedral.error;
  EXPECT_EQ(LoadAsset<ObjectTemplate>(folder, "Models/catedral").asset, cathedral.asset) << "read once";
  GameObject* map = world.engine().CreateObject("Mapa");
  // The parent is moved away from the origin so that local and world positions differ: if the
  // template's x of 1 were applied in world space, the local x would come out as 1 - 100 = -99.
  map->transform().SetPosition({100, 0, 0});
  GameObject* a = engine::Instantiate(*cathedral.asset, &map->transform());
  GameObject* b = engine::Instantiate(*cathedral.asset, &map->transform());

  ASSERT_NE(a, b);
  EXPECT_EQ(a->name(), "catedral") << "the root is named after the file";
  EXPECT_EQ(a->tag(), "Edificio");
  EXPECT_EQ(a->transform().parent(), &map->transform());
  EXPECT_EQ(a->transform().localPosition(), (Vector3{1, 2, 3}));
  ExpectNear(a->transform().localEulerAngles(), {0, 90, 0});
  EXPECT_EQ(a->transform().localScale(), (Vector3{2, 2, 2}));

  auto* filterA = a->GetComponent<engine::MeshFilter>();
  auto* rendererA = a->GetComponent<engine::MeshRenderer>();
  auto* rendererB = b->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(filterA && rendererA && rendererB);
  // Compares identity: both instances refer to one mesh object, not to equal copies.
  EXPECT_EQ(filterA->sharedMesh, b->GetComponent<engine::MeshFilter>()->sharedMesh) << "one mesh";
  ExpectNear(rendererA->localBounds(), Bounds({0, 10, 0}, {40, 20, 60}));
  ASSERT_EQ(rendererA->materialCount(), 2u);
  EXPECT_EQ(rendererA->sharedMaterials(), rendererB->sharedMaterials());
  EXPECT_EQ(rendererA->sharedMaterials()[0]->name, "Piedra");
  EXPECT_NEAR(rendererA->sharedMaterials()[0]->color.b, 0.85f, 1e-6f);
  const auto stone = LoadAsset<engine::ImageAsset>(folder, "Art/stone").asset->texture;
  EXPECT_EQ(rendererA->sharedMaterials()[1]->shader->name, "Lit");
  EXPECT_EQ(rendererA->sharedMaterials()[1]->GetTexture("_BaseMap"), stone);
  EXPECT_EQ(rendererA->sharedMaterials()[1]->GetTexture("_MainTex"), stone);

  // material() gives this renderer its own first material, so only this instance turns red. The
  // step has to follow the comparison of the material lists above, which would no longer match
  // afterwards.
  rendererA->material().color = engine::Color(1, 0, 0, 1);
  EXPECT_EQ(rendererB->sharedMaterials()[0]->color, cathedral.asset->root.mesh->materials[0]->color)
      << "an instance's own material leaves the others on the template's";
  a->transform().SetLocalPosition({50, 0, 0});
  EXPECT_EQ(b->transform().localPosition(), (Vector3{1, 2, 3}));

  auto* collider = a->GetComponent<engine::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->center, (Vector3{0, 10, 0}));
  EXPECT_EQ(collider->size, (Vector3{40, 20, 60}));
  EXPECT_TRUE(collider->isTrigger);

  // Children keep the order of the JSON array, so they can be fetched by index.
  ASSERT_EQ(a->transform().childCount(), 2);
  GameObject& door = a->transform().GetChild(0)->gameObject();
  EXPECT_EQ(door.name(), "Entrada");
  EXPECT_EQ(door.tag(), "Entrada");
  EXPECT_EQ(door.transform().localPosition(), (Vector3{0, 0, 30}));
  EXPECT_EQ(door.GetComponent<engine::MeshRenderer>(), nullptr);
  GameObject& host = a->transform().GetChild(1)->gameObject();
  EXPECT_FALSE(host.activeSelf());
  auto* skinned = host.GetComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(skinned, nullptr);
  // A skinned mesh is carried by its renderer alone, so no MeshFilter is added.
  EXPECT_EQ(host.GetComponent<engine::MeshFilter>(), nullptr);
  // The JSON gives a size but no center, which then is the origin.
  ExpectNear(skinned->localBounds(), Bounds({0, 0, 0}, {1, 2, 1}));
  auto* animator = host.GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->HasParameter("IsTalking", AnimatorParameterType::Bool));
  EXPECT_TRUE(animator->HasParameter("Emotion", AnimatorParameterType::Int));
  EXPECT_EQ(animator->controller(),
            b->transform().GetChild(1)->gameObject().GetComponent<engine::Animator>()->controller());
}

// An empty `mesh` object still asks for a mesh and gets a unit box with one Standard material,
// while an absent collider or animator adds no component. The root takes its name from the file,
// but a nameless child has no file to take one from and becomes "Node".
TEST_F(ObjectTemplateTest, MissingFieldsKeepTheirDefaults) {
  const auto bare = Load("bare", R"({"mesh": {}, "children": [{}]})");
  ASSERT_TRUE(bare.ok()) << bare.error;
  GameObject* root = engine::Instantiate(*bare.asset);
  EXPECT_EQ(root->name(), "bare");
  EXPECT_EQ(root->tag(), "Untagged");
  EXPECT_EQ(root->transform().parent(), nullptr);
  EXPECT_EQ(root->transform().localScale(), (Vector3{1, 1, 1}));
  auto* renderer = root->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ExpectNear(renderer->localBounds(), Bounds({0, 0, 0}, {1, 1, 1}));
  ASSERT_EQ(renderer->materialCount(), 1u);
  EXPECT_EQ(renderer->sharedMaterial()->shader->name, "Standard");
  EXPECT_EQ(root->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(root->GetComponent<engine::Animator>(), nullptr);
  ASSERT_EQ(root->transform().childCount(), 1);
  EXPECT_EQ(root->transform().GetChild(0)->gameObject().name(), "Node");
}

TEST_F(ObjectTemplateTest, ABadTemplateNamesTheFileAndTheField) {
  // Starts with one node and wraps it in a parent kMaxDepth times, so the deepest path has
  // kMaxDepth + 1 nodes, which must be refused.
  std::string deep = R"({"name": "x"})";
  for (int i = 0; i < ObjectTemplate::kMaxDepth; ++i) deep = R"({"children": [)" + deep + "]}";
  struct Case {
    const char* json;
    std::string error;
  };
  // The row number is part of the expected text, since row 0 is written as Models/t0.json, so
  // inserting a row shifts the names of those after it. Field paths count from 0: `children[1]` is
  // the second child. `_BaseMap` is refused in row 1 because that material names no shader and so
  // gets Standard; the Lit material of the cathedral has that slot.
  const Case cases[] = {
      {R"({"mesh": {"materials": [{"shader": "Toon"}]}})",
       R"(Models/t0.json: field "mesh.materials[0].shader": no built-in shader "Toon")"},
      {R"({"mesh": {"materials": [{"textures": {"_BaseMap": "Art/stone"}}]}})",
       R"(Models/t1.json: field "mesh.materials[0].textures._BaseMap": shader "Standard" has no texture slot "_BaseMap")"},
      {R"({"children": [{}, {"mesh": {"materials": [{"textures": {"_MainTex": "Art/none"}}]}}]})",
       R"(Models/t2.json: field "children[1].mesh.materials[0].textures._MainTex": no image at "Art/none")"},
      {R"({"mesh": {"materials": []}})", R"(Models/t3.json: field "mesh.materials": expected one or more materials)"},
      {R"({"collider": {"box": {"size": [1, -1, 1]}}})",
       R"(Models/t4.json: field "collider.box.size": expected sizes of 0 or more)"},
      {R"({"animator": {"parameters": [{"name": "Emotion", "type": "vector"}]}})",
       R"(Models/t5.json: field "animator.parameters[0].type": expected "bool", "int", "float" or "trigger")"},
      {R"({"mesh": {"skinned": "yes"}})", R"(Models/t6.json: field "mesh.skinned": expected true or false)"},
      {deep.c_str(), "nodes nest deeper than 64 levels"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].json);
    const auto t = Load("t" + std::to_string(i), cases[i].json);
    EXPECT_FALSE(t.ok());
    EXPECT_NE(t.error.find(cases[i].error), std::string::npos) << t.error;
  }
}

}  // namespace
}  // namespace kemu::test
