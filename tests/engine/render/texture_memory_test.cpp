// The live texture byte count through every change of a texture's storage:
// made (with and without mips), decoded, compressed to real blocks, resized
// into a new texture, copied, moved, destroyed and let go.

#include "engine/render/texture_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image_texture.h"
#include "engine/render/texture.h"
#include "engine/render/texture_resize.h"
#include "tests/support/test_world.h"
#include "tests/support/tile_server.h"

namespace kemu::test {
namespace {

using engine::Texture2D;
using engine::TextureFormat;
using engine::TextureMemory;

// Other textures of the process (caches of earlier tests) may be alive: every
// figure is counted from what was live when the fixture began.
struct TextureMemoryFixture : testing::Test {
  std::int64_t Held() const { return TextureMemory::LiveBytes() - base; }
  TestWorld world;  // the device's default compression formats: DXT1 and DXT5
  const std::int64_t base = TextureMemory::LiveBytes();
};

TEST_F(TextureMemoryFixture, AMadeTextureCountsEveryLevelItStores) {
  struct Case {
    const char* name;
    int w, h;
    TextureFormat format;
    int mips;
    int bytes;
  } cases[] = {
      {"RGBA, one level", 64, 64, TextureFormat::RGBA32, 1, 64 * 64 * 4},
      {"RGBA, full chain", 64, 64, TextureFormat::RGBA32, 99, (4096 + 1024 + 256 + 64 + 16 + 4 + 1) * 4},
      {"odd RGB sides", 5, 3, TextureFormat::RGB24, 99, (15 + 2 + 1) * 3},
      {"16-bit", 8, 2, TextureFormat::RGB565, 2, (16 + 4) * 2},
      // Whole blocks, also for the levels smaller than one.
      {"DXT1 chain", 8, 8, TextureFormat::DXT1, 4, (4 + 1 + 1 + 1) * 8},
      {"ASTC 6x6", 13, 7, TextureFormat::ASTC_6x6, 1, 3 * 2 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const Texture2D t(c.w, c.h, c.format, c.mips);
      EXPECT_EQ(Held(), c.bytes);
    }
    EXPECT_EQ(Held(), 0) << "given back when the texture goes";
  }
}

TEST_F(TextureMemoryFixture, CompressionCountsTheBlocksInPlaceOfTheTexels) {
  auto alpha = std::make_shared<Texture2D>(64, 64, TextureFormat::RGBA32, 99);
  auto opaque = std::make_shared<Texture2D>(16, 8, TextureFormat::RGB24);
  ASSERT_EQ(Held(), 21844 + 16 * 8 * 3);
  ASSERT_TRUE(alpha->Compress(false).ok);
  ASSERT_TRUE(opaque->Compress(false).ok);
  // DXT5 of 16 bytes a 4x4 block per level (the 2x2 and 1x1 levels one block
  // each), DXT1 of 8.
  const int dxt5 = (256 + 64 + 16 + 4 + 1 + 1 + 1) * 16;
  EXPECT_EQ(Held(), dxt5 + 8 * 8);
  EXPECT_TRUE(alpha->Compress(true).ok) << "already in blocks: left as it is";
  EXPECT_EQ(Held(), dxt5 + 8 * 8);
  auto odd = std::make_shared<Texture2D>(6, 6, TextureFormat::RGBA32);
  EXPECT_FALSE(odd->Compress(false).ok);
  EXPECT_EQ(Held(), dxt5 + 8 * 8 + 6 * 6 * 4) << "a refused compression keeps the texels and their count";
}

TEST_F(TextureMemoryFixture, DecodedImagesWithMipsAndResizedCopiesAreCounted) {
  const auto decoded = engine::DecodeImageTexture(TileServer::Png(16, {10, 200, 30, 255}), true);
  ASSERT_TRUE(decoded.texture) << decoded.error;
  EXPECT_EQ(Held(), (256 + 64 + 16 + 4 + 1) * 4);
  const auto smaller = engine::ResizeTexture(*decoded.texture, 8, 4, engine::ResizeFilter::Area,
                                             TextureFormat::RGB24);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(Held(), 1364 + 8 * 4 * 3) << "the source stays beside its resized copy";
}

TEST_F(TextureMemoryFixture, DestroyGivesTheBytesBackOnceAndDestructionNothingMore) {
  auto t = std::make_unique<Texture2D>(32, 32, TextureFormat::RGBA32, 99);
  auto kept = std::make_unique<Texture2D>(4, 4);
  t->Destroy();
  EXPECT_EQ(Held(), 64);
  t->Destroy();
  t.reset();
  EXPECT_EQ(Held(), 64);
  kept->Apply(true, true);
  EXPECT_EQ(Held(), 64) << "handed to the GPU, still held";
}

TEST_F(TextureMemoryFixture, CopiesHoldTheirBytesAgainAndMovesHandThemOver) {
  Texture2D a(8, 8);
  Texture2D b(a);
  EXPECT_EQ(Held(), 2 * 256);
  Texture2D c(std::move(b));
  EXPECT_EQ(Held(), 2 * 256);
  Texture2D d(2, 2);
  d = a;
  EXPECT_EQ(Held(), 3 * 256);
  d = Texture2D(4, 4, TextureFormat::RGB24);
  EXPECT_EQ(Held(), 2 * 256 + 48);
  a.Destroy();
  c = a;
  EXPECT_EQ(Held(), 48) << "a destroyed texture copied over a live one";
}

TEST_F(TextureMemoryFixture, AdoptedTexelsMustFillTheLevelExactly) {
  engine::LogCapture log;
  Texture2D t(4, 4);
  EXPECT_FALSE(t.AdoptPixelData(std::vector<std::uint8_t>(65, 7)));
  EXPECT_TRUE(log.contains("AdoptPixelData on '': 65 bytes for a level of 64."));
  EXPECT_TRUE(t.AdoptPixelData(std::vector<std::uint8_t>(64, 7)));
  EXPECT_EQ(t.GetPixel32(3, 3).r, 7);
  EXPECT_EQ(Held(), 64);
  Texture2D blocks(4, 4, TextureFormat::DXT1);
  EXPECT_FALSE(blocks.AdoptPixelData(std::vector<std::uint8_t>(8, 0))) << "only Compress writes blocks";
}

}  // namespace
}  // namespace kemu::test
