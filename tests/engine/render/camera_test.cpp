/*
 * Checks the camera's mappings between world, screen, viewport and clip space against hand-worked
 * values and against each other, then which camera counts as the main one and what its frustum
 * planes keep. The fixture gives each test a new world with a portrait screen, and MakeCamera adds
 * cameras to it. Most expected numbers follow from that screen size and from the camera's default
 * lens and clip distances, so a change to either moves them.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/render/frustum.h"
#include "engine/scene/engine.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::ExpectNear;

struct CameraTest : ::testing::Test {
  kemu::test::TestWorld w;
  // The expected values rest on this size: centre (540, 960) and aspect 1080 / 1920 = 0.5625.
  void SetUp() override { w.engine().device().SetScreenSize(1080, 1920); }

  // Camera::main() looks at the tag, so a test that needs a camera it must ignore passes another
  // one.
  Camera* MakeCamera(const std::string& tag = "MainCamera") {
    GameObject* o = w.engine().CreateObject("cam");
    o->SetTag(tag);
    return o->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndZIsDepthAlongForward) {
  Camera* cam = MakeCamera();
  EXPECT_NEAR(cam->aspect(), 1080.0f / 1920.0f, 1e-6f);
  const Vector3 centre = cam->WorldToScreenPoint({0, 0, 10});
  ExpectNear(centre, {540, 960, 10}, 1e-2f);
  const Vector3 upRight = cam->WorldToScreenPoint({1, 1, 10});
  EXPECT_GT(upRight.x, 540);
  EXPECT_GT(upRight.y, 960);
  // Turned to look straight down (positive pitch), depth is height above the point.
  cam->transform().SetPosition({0, 50, 0});
  cam->transform().SetRotation(Quaternion::Euler(90, 0, 0));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).z, 50.0f, 1e-3f);
  // The camera is at height 50 and looks down, so a point at height 60 lies behind it and its
  // depth is negative.
  EXPECT_LT(cam->WorldToScreenPoint({0, 60, 0}).z, 0.0f);
}

TEST_F(CameraTest, ScreenRaysPassThroughTheProjectedPoints) {
  Camera* cam = MakeCamera();
  cam->fieldOfView = 42;
  cam->transform().SetPosition({5, 80, -60});
  cam->transform().SetRotation(Quaternion::Euler(50, 30, 0));
  for (Vector3 world : {Vector3{0, 0, 0}, Vector3{20, 0, 15}, Vector3{-12, 4, 40}}) {
    SCOPED_TRACE(::testing::Message() << world.x << "," << world.y << "," << world.z);
    const Vector3 screen = cam->WorldToScreenPoint(world);
    // The round trip below makes sense only for a point ahead of the camera.
    ASSERT_GT(screen.z, 0);
    const Ray ray = cam->ScreenPointToRay(screen);
    // The ray starts on the near plane and reaches the point at its depth.
    EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-3f);
    // With a unit direction, this dot product gives the spot on the ray nearest to the point, so
    // the next check measures how far the ray misses it.
    const float along = Vector3::Dot(world - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), world, 2e-3f);
    ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f);
    // The projection matrix tells the same story in clip space.
    const Vector3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(world);
    const Vector3 vp = cam->WorldToViewportPoint(world);
    // Clip space runs from -1 to 1 and the viewport from 0 to 1: an ndc of 0 becomes 0.5, the
    // middle.
    EXPECT_NEAR(ndc.x * 0.5f + 0.5f, vp.x, 1e-4f);
    EXPECT_NEAR(ndc.y * 0.5f + 0.5f, vp.y, 1e-4f);
  }
}

TEST_F(CameraTest, ViewportAnchorAndOrthographicRays) {
  Camera* cam = MakeCamera();
  cam->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looks along +x
  // A point framed at (0.5, 0.62) of the viewport shows there.
  const Vector3 p = cam->ViewportToWorldPoint({0.5f, 0.62f, 70});
  ExpectNear(cam->WorldToViewportPoint(p), {0.5f, 0.62f, 70}, 1e-4f);
  EXPECT_NEAR(p.x, 70, 1e-3f);

  cam->orthographic = true;
  cam->orthographicSize = 10;
  // An orthographic size of 10 is half the view's height, so half the width is 10 * 0.5625 =
  // 5.625. Looking along +x, the camera's right is -z, which puts the top right corner at y = 10,
  // z = -5.625. The ray starts on the near plane at x = 0.3 and runs parallel to the view.
  const Ray r = cam->ViewportPointToRay({1, 1, 0});
  ExpectNear(r.direction, Vector3::right());
  ExpectNear(r.origin, {0.3f, 10, -10 * 1080.0f / 1920.0f}, 1e-3f);
  // Half the screen: the camera's rect sets its pixels and its aspect.
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(cam->pixelRect(), (Rect{540, 0, 540, 1920}));
  EXPECT_NEAR(cam->aspect(), 540.0f / 1920.0f, 1e-6f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera();
  Camera* second = MakeCamera();
  // With two candidates enabled, the one created first wins.
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // Of the three cameras just the untagged one remains: a disabled component and an inactive
  // object both drop out of the list.
  EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraTest, FrustumPlanesKeepWhatTheCameraSees) {
  Camera* cam = MakeCamera();
  cam->transform().SetPosition({0, 10, 0});
  cam->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looks along +x
  const FrustumPlanes planes = CalculateFrustumPlanes(*cam);
  EXPECT_NEAR(planes[4].GetDistanceToPoint({0.3f, 10, 0}), 0.0f, 1e-3f);  // near plane
  // Boxes are given as centre and full size. The last one is centred on the upper edge of a 60
  // degree view: at depth 50 that edge is 50 * tan 30 = 28.9 above the axis. Half of the box is
  // outside, yet it must be kept.
  struct Case {
    const char* what;
    Bounds box;
    bool visible;
  } cases[] = {
      {"ahead", Bounds({50, 10, 0}, {2, 2, 2}), true},
      {"behind", Bounds({-50, 10, 0}, {2, 2, 2}), false},
      {"beyond far", Bounds({1200, 10, 0}, {2, 2, 2}), false},
      {"far off to the side", Bounds({50, 10, 200}, {2, 2, 2}), false},
      {"straddling the edge", Bounds({50, 10 + 50 * std::tan(30 * kDeg2Rad), 0}, {2, 2, 2}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TestPlanesAABB(planes, c.box), c.visible);
  }
}

}  // namespace
}  // namespace engine
