// The image decoder on real PNG and JPEG files, on images beyond its limits
// and on inputs that once broke an image decoder (tests/data/fuzz-cases).

#include "engine/render/image_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace tests {
namespace {

using engine::DecodedImage;
using engine::DecodeImage;
using engine::ImageDecodeLimits;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KEMU_SOURCE_DIR) + "/tests/data/fuzz-cases/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An image whose top-left pixel is red and the rest a blue-green ramp, so
// row order and channels both show; `channels` 1 (grey), 3 or 4.
std::vector<unsigned char> Pattern(int w, int h, int channels) {
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(channels));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = px.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels);
      const bool corner = x == 0 && y == 0;
      const unsigned char v[4] = {static_cast<unsigned char>(corner ? 255 : 0), static_cast<unsigned char>(x * 255 / w),
                                  static_cast<unsigned char>(y * 255 / h), static_cast<unsigned char>(channels == 4 && corner ? 128 : 255)};
      if (channels == 1) p[0] = v[1];
      else for (int c = 0; c < channels; ++c) p[c] = v[c];
    }
  return px;
}

std::string Encode(bool png, int w, int h, int channels) {
  const auto px = Pattern(w, h, channels);
  std::string out;
  auto sink = [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size)); };
  if (png) stbi_write_png_to_func(sink, &out, w, h, channels, px.data(), w * channels);
  else stbi_write_jpg_to_func(sink, &out, w, h, channels, px.data(), 95);
  return out;
}

// Texel (x, y) counted from the image's top-left; the decoder stores rows bottom-up.
const unsigned char* TopDown(const DecodedImage& img, int x, int y) {
  return img.rgba.data() + (static_cast<std::size_t>(img.height - 1 - y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
}

TEST(ImageDecoderTest, PngAndJpegOfEveryChannelCountBecomeRgbaRowsBottomUp) {
  struct Case { const char* name; bool png; int channels; int tolerance; };
  const Case cases[] = {{"PNG grey", true, 1, 0}, {"PNG RGB", true, 3, 0}, {"PNG RGBA", true, 4, 0},
                        {"JPEG grey", false, 1, 6}, {"JPEG RGB", false, 3, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage img = DecodeImage(Encode(c.png, 40, 24, c.channels));
    ASSERT_TRUE(img.ok()) << img.error;
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 24);
    ASSERT_EQ(img.rgba.size(), 40u * 24u * 4u);
    const auto src = Pattern(40, 24, 4);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 23}, {25, 17}}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const unsigned char* got = TopDown(img, x, y);
      const unsigned char* want = src.data() + (static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x)) * 4;
      if (c.channels == 1) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[1], c.tolerance);
      } else {
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[ch], c.tolerance) << "channel " << ch;
      }
      EXPECT_EQ(got[3], c.channels == 4 ? want[3] : 255);
    }
  }
}

TEST(ImageDecoderTest, ImagesBeyondTheLimitsAreRefusedWithTheReason) {
  const std::string png = Encode(true, 64, 32, 3), jpeg = Encode(false, 64, 32, 3);
  struct Case { const char* name; std::string bytes; ImageDecodeLimits limits; const char* says; };
  const Case cases[] = {
      {"PNG side", png, {.maxSidePx = 48}, "PNG image of 64x32 exceeds the limit of 48 pixels a side"},
      {"JPEG side", jpeg, {.maxSidePx = 48}, "JPEG image of 64x32 exceeds the limit of 48 pixels a side"},
      {"PNG pixel budget", png, {.maxPixels = 2000}, "64x32 exceeds the budget of 2000 pixels"},
      {"JPEG pixel budget", jpeg, {.maxPixels = 2000}, "64x32 exceeds the budget of 2000 pixels"},
      {"encoded size", png, {.maxBytes = 16}, "exceeds the limit of 16"},
      {"empty", "", {}, "empty image"},
      {"neither format", "GIF89a....", {}, "not a PNG or JPEG image (it starts with 47 49 46 38)"},
      {"PNG cut short", png.substr(0, png.size() / 2), {}, "broken PNG image"},
      {"PNG without its header", png.substr(0, 20), {}, "PNG image without its header chunk"},
      {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2), {}, "broken JPEG image: the data ends before the image does"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage img = DecodeImage(c.bytes, c.limits);
    EXPECT_FALSE(img.ok());
    EXPECT_NE(img.error.find(c.says), std::string::npos) << img.error;
    EXPECT_TRUE(img.rgba.empty());
  }
}

// A PNG header claiming 2048 x 2048: refused on the pixel budget before any
// pixel memory is taken, whatever follows the header.
TEST(ImageDecoderTest, OversizedHeaderIsRefusedBeforeTheImageIsRead) {
  std::string png = Encode(true, 4, 4, 3);
  for (std::size_t at : {16u, 20u}) png.replace(at, 4, std::string("\0\0\x08\0", 4));  // width, height 2048
  const DecodedImage img = DecodeImage(png, {.maxPixels = 1u << 20});
  EXPECT_NE(img.error.find("2048x2048 exceeds the budget"), std::string::npos) << img.error;
}

TEST(ImageDecoderTest, InputsThatBrokeADecoderGiveACleanError) {
  for (const char* name : {"tile-image-ubsan-1.bin", "tile-image-uninit-1.bin", "tile-image-heapread-1.bin", "tile-image-oom-1.bin"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFixture(name);
    ASSERT_FALSE(bytes.empty());
    const DecodedImage img = DecodeImage(bytes);
    EXPECT_FALSE(img.ok());
    EXPECT_FALSE(img.error.empty());
    EXPECT_TRUE(img.rgba.empty());
  }
}

}  // namespace
}  // namespace tests
