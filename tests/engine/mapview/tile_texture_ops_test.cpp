// The texture operations tile processing relies on: mips, resize, render
// targets, compression and freeing the CPU copy.

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/render/texture_render_target.h"
#include "engine/render/texture_resize.h"
#include "engine/render/texture_settings.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

std::shared_ptr<Texture2D> Checker(int side, TextureFormat format = TextureFormat::RGBA32, int mips = 1) {
  auto t = std::make_shared<Texture2D>(side, side, format, mips);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      t->SetPixel32(x, y, (x + y) % 2 ? Color32{200, 100, 0, 255} : Color32{0, 100, 200, 255});
  return t;
}

TEST(TextureTest, MipChainAveragesAndTexelsRoundTripThroughEveryPlainFormat) {
  auto t = Checker(8, TextureFormat::RGB24, Texture2D::FullMipCount(8, 8));
  ASSERT_EQ(t->mipCount(), 4);
  t->Apply(true);
  EXPECT_EQ(t->GetPixelData(0).size(), 8u * 8u * 3u);
  EXPECT_EQ(t->GetPixel32(0, 0, 1), (Color32{100, 100, 100, 255}));
  EXPECT_EQ(t->LevelWidth(3), 1);
  // Odd sides (6, 3, 1) repeat their last column and row; formats that are
  // not bytewise average decoded texels.
  for (auto [f, side] :
       {std::pair{TextureFormat::RGB24, 6}, {TextureFormat::RGB565, 8}, {TextureFormat::RGBA4444, 12}}) {
    SCOPED_TRACE(engine::ToString(f));
    auto m = Checker(side, f, Texture2D::FullMipCount(side, side));
    m->Apply(true);
    for (int l = 1; l < m->mipCount(); ++l) {
      const Color32 c = m->GetPixel32(m->LevelWidth(l) - 1, 0, l);
      EXPECT_NEAR(c.r, 100, 9) << "level " << l;
      EXPECT_NEAR(c.g, 100, 9) << "level " << l;
      EXPECT_NEAR(c.b, 100, 9) << "level " << l;
    }
  }
  for (TextureFormat f : {TextureFormat::RGBA32, TextureFormat::ARGB32, TextureFormat::BGRA32, TextureFormat::RGBAHalf,
                          TextureFormat::RGBAFloat, TextureFormat::RGBA4444, TextureFormat::RGB565}) {
    SCOPED_TRACE(engine::ToString(f));
    Texture2D one(4, 4, f);
    one.SetPixel32(1, 2, {255, 0, 255, 255});
    EXPECT_EQ(one.GetPixel32(1, 2), (Color32{255, 0, 255, 255}));
  }
}

TEST(TextureTest, BulkTexelConversionAgreesWithTheTexelByTexelOne) {
  const std::uint8_t rgba[] = {255, 0, 128, 255, 1, 2, 3, 4, 200, 100, 50, 0, 17, 34, 51, 68};
  for (TextureFormat f : {TextureFormat::RGBA32, TextureFormat::RGB24, TextureFormat::ARGB32, TextureFormat::BGRA32,
                          TextureFormat::RGB565, TextureFormat::RGBAHalf, TextureFormat::R8}) {
    SCOPED_TRACE(engine::ToString(f));
    const auto bpp = static_cast<std::size_t>(engine::StorageBytesPerPixel(f));
    std::vector<std::uint8_t> bulk(4 * bpp), one(4 * bpp), back(16);
    engine::EncodeRgbaToTexels(f, rgba, 4, bulk.data());
    for (std::size_t i = 0; i < 4; ++i)
      engine::EncodeTexel(f, {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]}, one.data() + i * bpp);
    EXPECT_EQ(bulk, one);
    engine::DecodeTexelsToRgba(f, bulk.data(), 4, back.data());
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ((Color32{back[4 * i], back[4 * i + 1], back[4 * i + 2], back[4 * i + 3]}),
                engine::DecodeTexel(f, bulk.data() + i * bpp))
          << i;
  }
}

TEST(TextureTest, ResizeByAreaAndBilinearAndBlitReadBack) {
  auto src = Checker(4);
  auto area = engine::ResizeTexture(*src, 2, 2, engine::ResizeFilter::Area);
  EXPECT_EQ(area->GetPixel32(0, 0), (Color32{100, 100, 100, 255}));
  auto up = engine::ResizeTexture(*src, 8, 8, engine::ResizeFilter::Bilinear, TextureFormat::RGB24);
  EXPECT_EQ(up->format(), TextureFormat::RGB24);
  EXPECT_EQ(up->GetPixel32(0, 0), src->GetPixel32(0, 0));

  auto rt = engine::RenderTexture::GetTemporary(2, 2);
  ASSERT_TRUE(rt);
  src->Apply(false, true);  // a GPU-only source still blits
  ASSERT_TRUE(engine::Blit(*src, *rt).ok);
  Texture2D dst(2, 2, TextureFormat::RGB24);
  EXPECT_FALSE(engine::ReadPixels(dst, 0, 0, 2, 2, 0, 0).ok);  // nothing active
  engine::RenderTexture::SetActive(rt);
  EXPECT_TRUE(engine::ReadPixels(dst, 0, 0, 2, 2, 0, 0).ok);
  EXPECT_FALSE(engine::ReadPixels(dst, 1, 1, 2, 2, 0, 0).ok);
  engine::RenderTexture::SetActive(nullptr);
  engine::RenderTexture::ReleaseTemporary(rt);
  EXPECT_EQ(dst.GetPixel32(1, 1), (Color32{100, 100, 100, 255}));
  EXPECT_EQ(engine::RenderTexture::temporariesInUse(), 0);
}

TEST(TextureTest, CompressionRecordsTheDeviceFormatAndFreeingClosesTheCpuCopy) {
  TestWorld world;  // the device's texture settings as at start-up
  auto rgb = Checker(8, TextureFormat::RGB24);
  ASSERT_TRUE(rgb->Compress(false).ok);
  EXPECT_EQ(rgb->format(), TextureFormat::DXT1);
  EXPECT_EQ(rgb->gpuMemoryBytes(), 4u * 8u);
  auto rgba = Checker(8);
  ASSERT_TRUE(rgba->Compress(false).ok);
  EXPECT_EQ(rgba->format(), TextureFormat::DXT5);
  EXPECT_FALSE(Checker(6)->Compress(false).ok);  // not a whole number of blocks
  engine::TextureSettings::SetCompressedFormats(std::nullopt, std::nullopt);
  const auto refused = Checker(8)->Compress(false);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("no GPU texture compression"), std::string::npos);
  engine::TextureSettings::SetCompressedFormats(TextureFormat::ETC2_RGB, TextureFormat::ETC2_RGBA8);
  const auto noEncoder = Checker(8, TextureFormat::RGB24)->Compress(false);
  EXPECT_NE(noEncoder.error.find("ETC2_RGB, for which there is no encoder"), std::string::npos) << noEncoder.error;

  engine::LogCapture log;
  rgba->Apply(false, true);
  EXPECT_FALSE(rgba->isReadable());
  EXPECT_EQ(rgba->cpuMemoryBytes(), 0u);
  EXPECT_TRUE(rgba->GetPixelData().empty());
  EXPECT_EQ(rgba->GetPixel32(0, 0), Color32{});
  EXPECT_GE(log.count(engine::LogLevel::Error, "not readable"), 1);
}

TEST(TextureSettingsTest, GlobalAnisotropicModeDecidesTheEffectiveLevel) {
  TestWorld world;
  struct Case {
    engine::AnisotropicFiltering mode;
    int level, expected;
  };
  const Case cases[] = {{engine::AnisotropicFiltering::Disable, 16, 1},
                        {engine::AnisotropicFiltering::Enable, 4, 4},
                        {engine::AnisotropicFiltering::Enable, 0, 1},
                        {engine::AnisotropicFiltering::ForceEnable, 2, 9},
                        {engine::AnisotropicFiltering::ForceEnable, 16, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::ToString(c.mode));
    engine::TextureSettings::SetAnisotropicFiltering(c.mode);
    EXPECT_EQ(engine::TextureSettings::EffectiveAnisoLevel(c.level), c.expected);
  }
}

}  // namespace
}  // namespace kemu::test
