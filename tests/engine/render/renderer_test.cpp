/*
 * Checks what renderers report about themselves without drawing: their local and world bounds,
 * when a shared material is copied, and the data kept by lines and trails. Materials and meshes
 * are also tested on their own, without a world. The renderer tests build objects in a fresh
 * world, change the transform or component, and compare with values worked out by hand. The trail
 * test also steps time, because its points are added and aged by the frames that pass.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/engine.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::ExpectNear;

struct RendererTest : ::testing::Test {
  kemu::test::TestWorld w;
  MeshRenderer* MakeCube(const std::string& name, Transform* parent = nullptr) {
    GameObject* o = w.engine().CreateObject(name, parent);
    // The cube's mesh sits in the filter and the MeshRenderer takes its bounds from there, so a
    // renderer needs both components on one object.
    o->AddComponent<MeshFilter>()->sharedMesh = BuiltinMeshes::Get(PrimitiveType::Cube);
    return o->AddComponent<MeshRenderer>();
  }
};

TEST_F(RendererTest, WorldBoundsEncloseTheEightTransformedCorners) {
  MeshRenderer* r = MakeCube("box");
  r->transform().SetPosition({10, 0, 0});
  r->transform().SetLocalScale({2, 1, 1});
  r->transform().SetRotation(Quaternion::Euler(0, 45, 0));
  // A 2 x 1 footprint turned 45 degrees: half width (1 + 0.5) * cos 45 on x and z.
  const float h = 1.5f * std::sqrt(0.5f);
  // h is 1.5 * 0.7071 = 1.06. The turn is about y, so the half height stays 0.5.
  ExpectNear(r->bounds(), Bounds::FromCenterExtents({10, 0, 0}, {h, 0.5f, h}));

  // Under a scaled, moved parent the parent's scale and offset apply too.
  GameObject* root = w.engine().CreateObject("root");
  root->transform().SetPosition({0, 5, 0});
  root->transform().SetLocalScale({1, 4, 1});
  MeshRenderer* c = MakeCube("child", &root->transform());
  c->transform().SetLocalPosition({0, 1, 0});
  // The parent's scale of 4 stretches the child's offset as well as its size: centre y = 5 + 4 * 1
  // = 9, half height 4 * 0.5 = 2.
  ExpectNear(c->bounds(), Bounds::FromCenterExtents({0, 9, 0}, {0.5f, 2, 0.5f}));
}

TEST_F(RendererTest, LocalBoundsComeFromTheMeshUnlessSet) {
  MeshRenderer* r = MakeCube("box");
  ExpectNear(r->localBounds(), Bounds({0, 0, 0}, {1, 1, 1}));
  // Without a mesh the bounds have to fall back to empty, not stay at those of the old mesh.
  r->gameObject().GetComponent<MeshFilter>()->sharedMesh = nullptr;
  ExpectNear(r->localBounds(), Bounds{});

  GameObject* o = w.engine().CreateObject("skinned");
  auto* s = o->AddComponent<SkinnedMeshRenderer>();
  // A skinned renderer holds its mesh itself and needs no filter.
  s->sharedMesh = BuiltinMeshes::Get(PrimitiveType::Sphere);
  ExpectNear(s->localBounds(), Bounds({0, 0, 0}, {1, 1, 1}), 1e-3f);
  s->SetLocalBounds(Bounds({0, 1, 0}, {1, 2, 1}));
  o->transform().SetPosition({0, 0, 3});
  // Bounds that were set replace those of the mesh but are still local, so moving the object by 3
  // along z moves the world box too.
  ExpectNear(s->bounds(), Bounds({0, 1, 3}, {1, 2, 1}));
}

TEST_F(RendererTest, MaterialIsCopiedOnceAndLeavesTheSharedOneAlone) {
  auto shared = std::make_shared<Material>();
  shared->name = "RouteMat";
  MeshRenderer* a = MakeCube("a");
  MeshRenderer* b = MakeCube("b");
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first call to material() replaces the shared material of this renderer with a copy, so the
  // colour goes into the copy and b still shows the original.
  a->material().color = Color(1, 0, 0, 0.5f);
  a->material().mainTextureOffset = {-0.25f, 0};
  EXPECT_EQ(&a->material(), a->sharedMaterial().get());  // the copy is made only once
  EXPECT_EQ(a->material().name, "RouteMat (Instance)");
  EXPECT_EQ(shared->color, Color::white());
  EXPECT_EQ(b->sharedMaterial(), shared);
  // A renderer that was given no material still returns one, with the standard shader.
  EXPECT_EQ(MakeCube("c")->material().shader->name, "Standard");
}

TEST_F(RendererTest, OneOfTwoMaterialsChangesAlone) {
  auto skin = std::make_shared<Material>();
  auto face = std::make_shared<Material>();
  face->name = "Cara";
  MeshRenderer* a = MakeCube("a");
  MeshRenderer* b = MakeCube("b");
  a->SetSharedMaterials({skin, face});
  b->SetSharedMaterials({skin, face});
  // Copies the material in slot 1 alone; slot 0 goes on sharing its material with b.
  a->MaterialAt(1).color = Color(0, 0, 1, 1);
  EXPECT_EQ(a->materialCount(), 2u);
  EXPECT_EQ(a->sharedMaterials()[0], skin);  // slot 0 untouched
  EXPECT_EQ(a->sharedMaterials()[1]->name, "Cara (Instance)");
  EXPECT_EQ(face->color, Color::white());
  EXPECT_EQ(b->sharedMaterials()[1], face);
  // A slot past the end stops the process with this message. The death test runs the call in a
  // child process, so this one goes on.
  EXPECT_DEATH(a->MaterialAt(2), "material slot 2 of 2");
}

TEST(MaterialTest, TexturesGoOnlyIntoTheShadersSlots) {
  auto eyes = std::make_shared<Texture2D>(4, 4);
  Material standard;
  Material lit(Shader::Find("Lit"));
  EXPECT_TRUE(standard.SetMainTexture(eyes));
  // SetTexture returns whether the material's shader has the slot. A refused texture is not
  // stored, as the next line shows.
  EXPECT_FALSE(standard.SetTexture(Material::kBaseMap, eyes));
  EXPECT_EQ(standard.GetTexture(Material::kBaseMap), nullptr);
  EXPECT_TRUE(lit.SetTexture(Material::kBaseMap, eyes));
  EXPECT_EQ(lit.GetTexture(Material::kBaseMap), eyes);
  EXPECT_EQ(lit.mainTexture(), nullptr);  // its own slot, still empty
  Material copy = lit;
  copy.SetTexture(Material::kBaseMap, nullptr);
  EXPECT_EQ(lit.GetTexture(Material::kBaseMap), eyes);  // a copy is independent
}

TEST(BuiltinMeshesTest, ShapesHaveTheirSizesAndFaceOutward) {
  struct Case {
    PrimitiveType type;
    Vector3 size;
  } cases[] = {{PrimitiveType::Quad, {1, 1, 0}},
               {PrimitiveType::Cube, {1, 1, 1}},
               {PrimitiveType::Sphere, {1, 1, 1}},
               {PrimitiveType::Cylinder, {1, 2, 1}},
               {PrimitiveType::Cone, {1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    const auto mesh = BuiltinMeshes::Find(ToString(c.type));
    ASSERT_NE(mesh, nullptr);
    ExpectNear(mesh->bounds().size(), c.size, 1e-3f);
    // One normal and one uv for each vertex, as they share the vertex index.
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
    ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    ASSERT_FALSE(t.empty());
    int inward = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
      // The cross product of two edges points to the side from which the corners run clockwise. A
      // triangle without area gives zero and is counted as inward below.
      const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      const Vector3 centroid = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f;
      // These solids are convex around the origin, so the direction from the origin to a
      // triangle's centre points outward. The quad is flat and its centres lie in its own plane,
      // which says nothing about its facing; it has to face -z.
      const Vector3 out = c.type == PrimitiveType::Quad ? Vector3{0, 0, -1} : centroid;
      if (Vector3::Dot(face, out) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
  // An unknown name gives null instead of some default shape.
  EXPECT_EQ(BuiltinMeshes::Find("Capsule"), nullptr);
}

TEST(MeshTest, RejectsTrianglesOutsideItsVertices) {
  LogCapture log;
  Mesh m;
  m.name = "KeMuFlecha";
  // Four vertices, so the valid indices are 0 to 3.
  m.SetVertices({{0, 0, 1}, {0.55f, 0, 0}, {0, 0, 0.22f}, {-0.55f, 0, 0}});
  EXPECT_TRUE(m.SetTriangles({0, 1, 2, 0, 2, 3}));
  // Index 4 has no vertex, and in the next call two indices make no whole triangle. Each refusal
  // logs one error with the mesh's name and leaves the earlier six indices in place.
  EXPECT_FALSE(m.SetTriangles({0, 1, 4}));
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  EXPECT_EQ(m.triangles().size(), 6u);
  EXPECT_EQ(log.count(LogLevel::Error, "KeMuFlecha"), 2);
  m.RecalculateNormals();
  // For the first triangle the edges are (0.55, 0, -1) and (0, 0, -0.78), whose cross product is
  // (0, 0.429, 0).
  ExpectNear(m.normals()[0], Vector3::up());  // clockwise from above faces up
  m.RecalculateBounds();
  ExpectNear(m.bounds(), Bounds::FromMinMax({-0.55f, 0, 0}, {0.55f, 0, 1}));
  m.SetVertices({{0, 0, 0}});  // fewer vertices drop the triangles that no longer fit
  EXPECT_TRUE(m.triangles().empty());
  EXPECT_TRUE(m.normals().empty());
}

TEST_F(RendererTest, LineRendererKeepsItsDataAsSet) {
  LogCapture log;
  GameObject* o = w.engine().CreateObject("RouteLine");
  auto* line = o->AddComponent<LineRenderer>();
  line->widthMultiplier = 2.5f;
  line->numCapVertices = 8;
  line->numCornerVertices = 8;
  line->alignment = LineAlignment::TransformZ;
  line->SetColors(Color(1, 0.5f, 0, 1), Color(0, 0, 1, 0.25f));
  line->SetPositions({{0, 0.1f, 0}, {10, 0.1f, 0}, {10, 0.1f, 10}});
  EXPECT_EQ(line->positionCount(), 3);
  ExpectNear(line->GetPosition(2), {10, 0.1f, 10});
  EXPECT_FLOAT_EQ(line->startWidth(), 2.5f);
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 2.5f);
  EXPECT_EQ(line->startColor(), Color(1, 0.5f, 0, 1));
  // Halfway between the alphas 1 and 0.25.
  EXPECT_NEAR(line->colorGradient.Evaluate(0.5f).a, 0.625f, 1e-5f);

  line->SetEndWidth(0.5f);  // the curve tapers, the multiplier stays
  EXPECT_FLOAT_EQ(line->widthMultiplier, 2.5f);
  EXPECT_FLOAT_EQ(line->endWidth(), 0.5f);
  // The curve now runs from 1 to 0.5 / 2.5 = 0.2, so its middle is 0.6, and 0.6 * 2.5 = 1.5.
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 1.5f);

  // World bounds: the points widened by half the widest width on each side.
  ExpectNear(line->bounds(), Bounds::FromMinMax({-1.25f, -1.15f, -1.25f}, {11.25f, 1.35f, 11.25f}));

  line->SetPosition(3, {});  // past the end: logged, nothing changes
  EXPECT_EQ(log.count(LogLevel::Error, "RouteLine"), 1);
  // Growing the count is the way to add a point; the new one starts at zero.
  line->SetPositionCount(4);
  ExpectNear(line->GetPosition(3), {});
  line->SetPositionCount(0);
  EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(RendererTest, TrailRecordsMovesAgesThemOutAndBoundsThePoints) {
  GameObject* o = w.engine().CreateObject("Trail");
  o->transform().SetPosition({5, 1, 0});
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 1.0f;
  trail->minVertexDistance = 0.5f;
  trail->widthMultiplier = 2;
  // Trail points are in world space, so with none recorded the object's own position stands in.
  ExpectNear(trail->bounds(), Bounds::FromCenterExtents({5, 1, 0}, {}));  // no points: a box at the object

  // Recorded at 0.25 s. The moves that follow are seen at 0.5, 0.75 and 1 s.
  w.Step(0.25);  // the start point
  for (float x : {1.0f, 1.2f, 2.0f}) {  // the middle move is shorter than minVertexDistance
    o->transform().SetPosition({5 + x, 1, 0});
    w.Step(0.25);
  }
  // The move to 6.2 is just 0.2 from the last recorded point at 6 and is skipped. The move to 7 is
  // measured from 6, not from the skipped place, and is kept.
  ASSERT_EQ(trail->positionCount(), 3);
  ExpectNear(trail->GetPosition(0), {5, 1, 0});
  ExpectNear(trail->GetPosition(2), {7, 1, 0});
  ExpectNear(trail->GetPosition(3), {});  // out of range
  // The points run from x = 5 to 7, and half the width of 2 is added on each side along all three
  // axes.
  ExpectNear(trail->bounds(), Bounds::FromMinMax({4, 0, -1}, {8, 2, 1}));

  trail->emitting = false;
  // The jump to 50 happens while the trail is not emitting, so it must add no point.
  o->transform().SetPosition({50, 1, 0});
  w.Step(0.25);  // the start point has lived 1 s
  EXPECT_EQ(trail->positionCount(), 2);
  ExpectNear(trail->GetPosition(0), {6, 1, 0});
  // The last point was recorded at 1 s, so it reaches its lifetime of 1 s at the third of these
  // steps, at 2 s.
  w.StepFrames(3, 0.25);
  EXPECT_EQ(trail->positionCount(), 0) << "old points still age while not emitting";

  trail->emitting = true;
  // Emitting again starts with a single point at the object's present place.
  w.Step(0.25);
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RendererTest, SpriteBoundsAreItsFlatQuad) {
  GameObject* o = w.engine().CreateObject("Sprite");
  auto* sprite = o->AddComponent<SpriteRenderer>();
  sprite->size = {2, 3};
  ExpectNear(sprite->localBounds(), Bounds({0, 0, 0}, {2, 3, 0}));
  o->transform().SetPosition({1, 2, 3});
  o->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // the quad now faces along x
  // Turned by 90 degrees, the width of 2 lies along z, from 2 to 4, and the box has no thickness
  // on x. The height still reaches 1.5 either side of y = 2.
  ExpectNear(sprite->bounds(), Bounds::FromMinMax({1, 0.5f, 2}, {1, 3.5f, 4}));
  // A negative width flips the picture, but the size of the bounds has to stay positive.
  sprite->size = {-2, 3};  // mirrored
  ExpectNear(sprite->localBounds(), Bounds({0, 0, 0}, {2, 3, 0}));
}

}  // namespace
}  // namespace engine
