// Images of the resources folder: one texture per file, named after its stem,
// with a sprite over the whole of it; a missing or broken image names its file.

#include "engine/render/image_asset.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tile_server.h"

namespace kemu::test {
namespace {

using engine::ImageAsset;
using engine::LoadAsset;

class ImageAssetTest : public ::testing::Test {
 protected:
  // Declared before the folder, whose initialiser reads this path; members are built in the order
  // of their declaration.
  TempFolder temp;
  engine::ResourceFolder folder{temp.path()};
};

TEST_F(ImageAssetTest, AnImageIsOneNamedTextureWithAWholeSprite) {
  WriteFile(temp / "Art/portrait.png", TileServer::Png(8, {200, 10, 20, 255}));
  const auto image = LoadAsset<ImageAsset>(folder, "Art/portrait");
  ASSERT_TRUE(image.ok()) << image.error;
  const engine::Texture2D& texture = *image.asset->texture;
  EXPECT_EQ(texture.name(), "portrait");
  EXPECT_EQ(texture.width(), 8);
  EXPECT_EQ(texture.GetPixel32(3, 5), (engine::Color32{200, 10, 20, 255}));
  const engine::Sprite& sprite = *image.asset->sprite;
  // Compares the pointers: the sprite refers to the asset's own texture, not to a second copy of
  // it.
  EXPECT_EQ(sprite.texture, image.asset->texture);
  EXPECT_EQ(sprite.rect, (engine::Rect{0, 0, 8, 8}));
  EXPECT_EQ(sprite.name, "portrait");
  // A second load has to return the same asset object, which shows that the folder keeps what it
  // has loaded.
  EXPECT_EQ(LoadAsset<ImageAsset>(folder, "Art/portrait").asset, image.asset) << "decoded once";
}

TEST_F(ImageAssetTest, AMissingOrBrokenImageNamesItsFile) {
  WriteFile(temp / "Art/broken.jpg", "not a jpeg at all");
  // Has to exist before the load, or the error logged during it would not be counted.
  engine::LogCapture log;
  const auto broken = LoadAsset<ImageAsset>(folder, "Art/broken");
  EXPECT_FALSE(broken.ok());
  // rfind with position 0 matches at the start only, so this tests a prefix; the decoder's own
  // reason follows the bracket and is left open.
  EXPECT_EQ(broken.error.rfind("Art/broken.jpg: not a readable image (", 0), 0u) << broken.error;
  EXPECT_EQ(log.count(engine::LogLevel::Error, "[Assets] Art/broken.jpg: not a readable image"), 1);

  // A file that is absent sets its own flag and lists both paths tried, unlike the broken one,
  // which was found but could not be decoded.
  const auto missing = LoadAsset<ImageAsset>(folder, "Art/none");
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.error, R"(no image at "Art/none" (Art/none.png or Art/none.jpg))");
}

}  // namespace
}  // namespace kemu::test
