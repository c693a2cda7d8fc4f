// Compression of textures into real BC1/BC3 blocks: their byte sizes, and
// reading the texels back by decoding the blocks.

#include "engine/render/block_compression.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/render/texture_resize.h"
#include "engine/render/texture_settings.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

// Colours whose channels a 5:6:5 end point holds exactly.
constexpr Color32 kSea{165, 170, 82, 255};    // 5-bit 20, 6-bit 42, 5-bit 10
constexpr Color32 kLand{247, 235, 214, 255};  // 5-bit 30, 6-bit 58, 5-bit 26

struct CompressionFixture : testing::Test {
  TestWorld world;  // its engine keeps the device's texture settings as at start-up
};

// Something like a map tile: flat areas split by a road, a diagonal river and
// a smooth shade, with alpha that varies slowly when the format has any.
std::shared_ptr<Texture2D> MapLike(int side, TextureFormat format, int mips) {
  auto t = std::make_shared<Texture2D>(side, side, format, mips);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      Color32 c = x + y < side ? kLand : kSea;
      if (std::abs(x - side / 3) < 2) c = {255, 255, 255, 255};
      c.g = static_cast<std::uint8_t>(c.g - y * 40 / side);
      c.a = static_cast<std::uint8_t>(255 - x * 100 / side);
      t->SetPixel32(x, y, c);
    }
  t->Apply(true);
  return t;
}

TEST_F(CompressionFixture, ByteSizesAreWholeBlocksOfEveryMipLevel) {
  struct Case {
    TextureFormat source;
    int side, mips;
    TextureFormat compressed;
    std::size_t bytes;
  };
  const Case cases[] = {
      // 8, 4, 2 and 1 px levels: one block each below the top's four.
      {TextureFormat::RGB24, 8, 4, TextureFormat::DXT1, (4 + 1 + 1 + 1) * 8},
      {TextureFormat::RGBA32, 8, 4, TextureFormat::DXT5, (4 + 1 + 1 + 1) * 16},
      // A 512 tile with its 8 levels down to 4 x 4: 21845 blocks.
      {TextureFormat::RGB24, 512, 8, TextureFormat::DXT1, 21845 * 8},
      {TextureFormat::RGBA32, 512, 8, TextureFormat::DXT5, 21845 * 16},
      {TextureFormat::RGB24, 12, 1, TextureFormat::DXT1, 9 * 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << engine::ToString(c.source) << " " << c.side);
    auto t = MapLike(c.side, c.source, c.mips);
    ASSERT_TRUE(t->Compress(false).ok);
    EXPECT_EQ(t->format(), c.compressed);
    std::size_t levels = 0;
    for (int l = 0; l < t->mipCount(); ++l) levels += t->GetPixelData(l).size();
    EXPECT_EQ(levels, c.bytes);
    EXPECT_EQ(t->cpuMemoryBytes(), c.bytes);
    EXPECT_EQ(t->gpuMemoryBytes(), c.bytes);
    ASSERT_TRUE(t->Apply(false, true));
    EXPECT_EQ(t->cpuMemoryBytes(), 0u);
    EXPECT_EQ(t->gpuMemoryBytes(), c.bytes);
  }
  // A fresh block texture is opaque black too.
  EXPECT_EQ(Texture2D(8, 8, TextureFormat::DXT5).GetPixel32(3, 5), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(Texture2D(8, 8, TextureFormat::DXT1).GpuLevelData(0).size(), 32u);
}

TEST_F(CompressionFixture, FlatAndTwoColourLevelsReadBackExactly) {
  for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
    SCOPED_TRACE(engine::ToString(format));
    // Left half sea, right half land: every level above 1 x 1 has at most
    // two colours a block, which BC1 end points hold exactly.
    Texture2D t(16, 16, format, 5);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) t.SetPixel32(x, y, x < 8 ? kSea : Color32{kLand.r, kLand.g, kLand.b, 128});
    t.Apply(true);
    const Texture2D before = t;
    ASSERT_TRUE(t.Compress(false).ok);
    for (int l = 0; l < 4; ++l) {
      const int side = t.LevelWidth(l);
      const auto rgba = engine::DecodeLevelRgba(t, l);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const Color32 want = before.GetPixel32(x, y, l);
          ASSERT_EQ(t.GetPixel32(x, y, l), want) << "level " << l << " at " << x << "," << y;
          const std::uint8_t* p =
              rgba.data() +
              (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4;
          ASSERT_EQ((Color32{p[0], p[1], p[2], p[3]}), want) << "bulk decode, level " << l;
        }
    }
  }
}

TEST_F(CompressionFixture, DetailedTileReadsBackCloseToItsSource) {
  struct Case {
    TextureFormat source;
    bool highQuality;
    double meanColour, meanAlpha;
    int worst;
  };
  // Errors gather at the road's edges, where a block holds three colours.
  const Case cases[] = {{TextureFormat::RGB24, false, 1.0, 0.0, 32},
                        {TextureFormat::RGBA32, false, 1.0, 0.5, 32},
                        {TextureFormat::RGB24, true, 1.0, 0.0, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << engine::ToString(c.source) << (c.highQuality ? " high quality" : ""));
    const auto source = MapLike(64, c.source, 1);
    auto t = MapLike(64, c.source, 1);
    ASSERT_TRUE(t->Compress(c.highQuality).ok);
    const auto want = engine::DecodeLevelRgba(*source), got = engine::DecodeLevelRgba(*t);
    double colour = 0, alpha = 0;
    int worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const int d = std::abs(static_cast<int>(want[i]) - static_cast<int>(got[i]));
      (i % 4 == 3 ? alpha : colour) += d;
      worst = std::max(worst, d);
    }
    const double texels = static_cast<double>(want.size() / 4);
    EXPECT_LE(colour / (texels * 3), c.meanColour);
    EXPECT_LE(alpha / texels, c.meanAlpha);
    EXPECT_LE(worst, c.worst);
  }
}

TEST_F(CompressionFixture, BlocksTheEncoderNeverWritesStillDecode) {
  // BC1 with its first end point below the second: three colours and
  // transparent black. Index rows: 0 1 2 3, then all 3, then 2, then 1.
  Texture2D t(4, 4, TextureFormat::DXT1);
  const std::uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0xFF, 0xAA, 0x55};
  std::copy(block, block + 8, t.MutablePixelData(0).begin());
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(t.GetPixel32(1, 0), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(t.GetPixel32(2, 0), (Color32{127, 127, 127, 255}));
  EXPECT_EQ(t.GetPixel32(3, 0), (Color32{0, 0, 0, 0}));
  EXPECT_EQ(t.GetPixel32(2, 1), (Color32{0, 0, 0, 0}));
  EXPECT_EQ(t.GetPixel32(0, 3), (Color32{255, 255, 255, 255}));
  // BC3 alpha in its six-value mode (first end point not above the second):
  // codes 6 and 7 are 0 and 255 whatever the end points.
  Texture2D a(4, 4, TextureFormat::DXT5);
  // 3-bit codes from the lowest bit: texel 0 code 6 (0), texel 1 code 0 (10), texel 2 code 7 (255).
  const std::uint8_t alphaBlock[16] = {10, 20, 0b11000110, 0b1};
  std::copy(alphaBlock, alphaBlock + 16, a.MutablePixelData(0).begin());
  EXPECT_EQ(a.GetPixel32(0, 0).a, 0);
  EXPECT_EQ(a.GetPixel32(1, 0).a, 10);
  EXPECT_EQ(a.GetPixel32(2, 0).a, 255);
}

TEST_F(CompressionFixture, TexelWritesIntoBlocksAreRefused) {
  auto t = MapLike(8, TextureFormat::RGB24, 1);
  ASSERT_TRUE(t->Compress(false).ok);
  const auto blocks = std::vector<std::uint8_t>(t->GetPixelData(0).begin(), t->GetPixelData(0).end());
  engine::LogCapture log;
  t->SetPixel32(0, 0, {1, 2, 3, 255});
  t->Fill({0, 0, 0, 1});
  EXPECT_EQ(log.count(engine::LogLevel::Error, "DXT1 blocks: only Compress writes them"), 2);
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), t->GetPixelData(0).begin()));
}

}  // namespace
}  // namespace kemu::test
