// The image decoder on real PNG and JPEG files, on images beyond its limits
// and on inputs that once broke an image decoder (tests/data/fuzz-cases).

#include "engine/render/image_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <stb/stb_image_write.h>

namespace kemu::test {
namespace {

using engine::DecodedImage;
using engine::DecodeImage;
using engine::ImageDecodeLimits;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened fails the test but
// still returns an empty string, so callers check for that before they decode.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KEMU_SOURCE_DIR) + "/tests/data/fuzz-cases/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An image whose top-left pixel is red and the rest a blue-green ramp, so
// row order and channels both show; `channels` 1 (grey), 3 or 4.
std::vector<unsigned char> Pattern(int w, int h, int channels) {
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                static_cast<std::size_t>(channels));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are stored top-down without padding, the order in which the encoders take them.
      unsigned char* p =
          px.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(channels);
      const bool corner = x == 0 && y == 0;
      // The ramps stop short of 255: in a 40 x 24 image the last column has green 39 * 255 / 40 =
      // 248 and the last row has blue 23 * 255 / 24 = 244. With four channels the corner also gets
      // alpha 128, so a lost alpha channel shows.
      const unsigned char v[4] = {static_cast<unsigned char>(corner ? 255 : 0), static_cast<unsigned char>(x * 255 / w),
                                  static_cast<unsigned char>(y * 255 / h),
                                  static_cast<unsigned char>(channels == 4 && corner ? 128 : 255)};
      // A grey image keeps just the ramp along x, so the grey cases compare with the green channel
      // of the full pattern.
      if (channels == 1)
        p[0] = v[1];
      else
        for (int c = 0; c < channels; ++c) p[c] = v[c];
    }
  return px;
}

std::string Encode(bool png, int w, int h, int channels) {
  const auto px = Pattern(w, h, channels);
  std::string out;
  // The encoder may deliver its output in several pieces, so the sink appends. It captures
  // nothing, as it must convert to a plain function pointer; the string arrives through the
  // context argument.
  auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
  };
  // The PNG writer takes the bytes per row as its last argument, the JPEG writer a quality out of
  // 100.
  if (png)
    stbi_write_png_to_func(sink, &out, w, h, channels, px.data(), w * channels);
  else
    stbi_write_jpg_to_func(sink, &out, w, h, channels, px.data(), 95);
  return out;
}

// Texel (x, y) counted from the image's top-left; the decoder stores rows bottom-up.
const unsigned char* TopDown(const DecodedImage& img, int x, int y) {
  // In an image 24 rows high, the top row y = 0 is stored row 23, so with 40 pixels a row it
  // begins at byte 23 * 40 * 4 = 3680.
  return img.rgba.data() + (static_cast<std::size_t>(img.height - 1 - y) * static_cast<std::size_t>(img.width) +
                            static_cast<std::size_t>(x)) *
                               4;
}

TEST(ImageDecoderTest, PngAndJpegOfEveryChannelCountBecomeRgbaRowsBottomUp) {
  struct Case {
    const char* name;
    bool png;
    int channels;
    int tolerance;
  };
  // PNG is lossless and has to match exactly. JPEG only comes close, and the colour case gets the
  // widest margin because the single red corner pixel is a sharp edge inside a smooth ramp.
  const Case cases[] = {{"PNG grey", true, 1, 0},
                        {"PNG RGB", true, 3, 0},
                        {"PNG RGBA", true, 4, 0},
                        {"JPEG grey", false, 1, 6},
                        {"JPEG RGB", false, 3, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage img = DecodeImage(Encode(c.png, 40, 24, c.channels));
    ASSERT_TRUE(img.ok()) << img.error;
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 24);
    ASSERT_EQ(img.rgba.size(), 40u * 24u * 4u);
    // The reference has four channels whatever the file had, so one index formula serves all the
    // cases.
    const auto src = Pattern(40, 24, 4);
    // Three corners and an inner point: rows or columns in the wrong order would swap the ends of
    // a ramp.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 23}, {25, 17}}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const unsigned char* got = TopDown(img, x, y);
      const unsigned char* want = src.data() + (static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x)) * 4;
      // Grey has to be repeated in red, green and blue.
      if (c.channels == 1) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[1], c.tolerance);
      } else {
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[ch], c.tolerance) << "channel " << ch;
      }
      // A source without alpha becomes opaque.
      EXPECT_EQ(got[3], c.channels == 4 ? want[3] : 255);
    }
  }
}

TEST(ImageDecoderTest, ImagesBeyondTheLimitsAreRefusedWithTheReason) {
  // 64 x 32 is 2048 pixels, just above the budget of 2000 used below, and its longer side is above
  // the limit of 48.
  const std::string png = Encode(true, 64, 32, 3), jpeg = Encode(false, 64, 32, 3);
  struct Case {
    const char* name;
    std::string bytes;
    ImageDecodeLimits limits;
    const char* says;
  };
  // Most cases change a single limit and leave the others at their defaults, so the message shows
  // which check refused the image. The PNG cut to 20 bytes keeps its 8-byte signature, the header
  // chunk's length and type, and the width, but not the height. The bytes listed for the GIF are
  // its first four letters in hex.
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
    // Even an image cut off halfway leaves no partly decoded pixels behind.
    EXPECT_TRUE(img.rgba.empty());
  }
}

// Writes a PNG with libpng, for the colour types, depths and interlacing that
// stb cannot write. `sample(x, y, channel)` gives each stored sample.
struct PngSpec {
  // Bits for one sample, not for a whole pixel: RGB at depth 16 takes 48 bits a pixel.
  int colorType, bitDepth;
  bool interlaced = false;
  std::vector<png_color> palette = {};
  // Alpha for the palette entries in order; entries past its end are opaque, and an empty list
  // writes no transparency chunk.
  std::vector<png_byte> paletteAlpha = {};
};

template <typename Sample>
std::string WritePng(int w, int h, const PngSpec& spec, Sample sample) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng passes the encoded bytes to this callback in pieces, and png_get_io_ptr gives back the
  // string registered here.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes the chunks that
  // precede the pixels.
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  // libpng works out the channels and the packed row size from the header: a row of 9 pixels takes
  // 2 bytes at 1 bit, 5 bytes at 4 bits and 54 bytes as 16-bit RGB. The rows start zeroed, which
  // the packing below relies on.
  const int channels = png_get_channels(png, info);
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(h),
                                          std::vector<png_byte>(png_get_rowbytes(png, info)));
  for (int y = 0; y < h; ++y) {
    auto& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        const unsigned v = sample(x, y, c);
        // Position of the sample in its row, counted in bits from the left.
        const std::size_t bit =
            (static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) *
            static_cast<std::size_t>(spec.bitDepth);
        // PNG stores 16-bit samples with the high byte first.
        if (spec.bitDepth == 16) {
          row[bit / 8] = static_cast<png_byte>(v >> 8);
          row[bit / 8 + 1] = static_cast<png_byte>(v);
        } else {
          // Smaller samples fill a byte from its high end. At 4 bits, pixel 0 is shifted by 4 and
          // pixel 1 by 0; at 1 bit, pixel 8 starts the second byte with a shift of 7. A sample
          // must fit its depth, or it would spill into its neighbour.
          row[bit / 8] = static_cast<png_byte>(row[bit / 8] | v << (8 - spec.bitDepth - bit % 8));
        }
      }
  }
  // png_write_image takes all the rows at once and makes the interlacing passes itself, so
  // interlaced images need no other code here.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A progressive JPEG, which stb cannot write either: libjpeg's usual ten
// scans, or with `everyBand` one scan for each coefficient of each colour
// component (190 scans).
std::string WriteProgressiveJpeg(int w, int h, bool everyBand = false) {
  const auto px = Pattern(w, h, 3);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error handler has to be in place before the compressor is created, since creating it can
  // already report an error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates the memory and replaces it as the output grows.
  // The pointer and size are final only after jpeg_finish_compress, and the buffer is the caller's
  // to free.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so this comes after it is set, and the quality
  // and scans come after this.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_simple_progression(&c);
  // Declared outside the branch because the compressor keeps a pointer to the data until it
  // finishes.
  std::vector<jpeg_scan_info> scans;
  if (everyBand) {
    // The first scan holds coefficient 0 of all three components together. A progressive scan of
    // the higher coefficients may hold one component only, which gives 3 * 63 more scans: 190 in
    // all.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int component = 0; component < 3; ++component)
      for (int band = 1; band < 64; ++band) scans.push_back({1, {component, 0, 0, 0}, band, band, 0, 0});
    c.scan_info = scans.data();
    c.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop. The const_cast is there
  // because the library's row type is not const, though it only reads the input.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(px.data()) +
                   static_cast<std::size_t>(c.next_scanline) * static_cast<std::size_t>(w) * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The bytes are copied before the buffer is released; destroying the compressor does not free
  // it.
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

TEST(ImageDecoderTest, PalettesDepthsInterlacingAndProgressiveScansAllBecomeRgba8) {
  // Left of x = 5 sea, else land; row 2 is where an interlaced pass ends.
  auto sea = [](int x, int) { return x < 5; };
  // Entry 0 is sea and entry 1 land, the same order as the samples that the palette cases write.
  const std::vector<png_color> palette = {{170, 211, 223}, {242, 239, 233}};
  struct Row {
    const char* name;
    std::string bytes;
    std::array<int, 4> sea, land;
  };
  // A width of 9 leaves the last byte of a 1-bit or 4-bit row partly used, and 9 x 7 gives the
  // interlacing passes uneven sizes. In the first case land is fully transparent but keeps its
  // colour.
  const Row rows[] = {
      {"palette with transparency",
       WritePng(9, 7, {PNG_COLOR_TYPE_PALETTE, 8, false, palette, {255, 0}},
                [&](int x, int y, int) { return sea(x, y) ? 0u : 1u; }),
       {170, 211, 223, 255},
       {242, 239, 233, 0}},
      {"4-bit palette, interlaced",
       WritePng(9, 7, {PNG_COLOR_TYPE_PALETTE, 4, true, palette},
                [&](int x, int y, int) { return sea(x, y) ? 0u : 1u; }),
       {170, 211, 223, 255},
       {242, 239, 233, 255}},
      {"16-bit RGB",
       WritePng(9, 7, {PNG_COLOR_TYPE_RGB, 16},
                [&](int x, int y, int c) {
                  // Multiplying by 257 repeats the byte in both halves: 170 becomes 43690, or
                  // 0xAAAA. Reduced to 8 bits it is 170 again, whether the decoder cuts or rounds.
                  const png_color p = palette[sea(x, y) ? 0 : 1];
                  const png_byte v[3] = {p.red, p.green, p.blue};
                  return v[c] * 257u;
                }),
       {170, 211, 223, 255},
       {242, 239, 233, 255}},
      {"1-bit grey",
       WritePng(9, 7, {PNG_COLOR_TYPE_GRAY, 1}, [&](int x, int y, int) { return sea(x, y) ? 0u : 1u; }),
       {0, 0, 0, 255},
       {255, 255, 255, 255}},
      {"grey and alpha, interlaced",
       WritePng(9, 7, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
                [&](int x, int y, int c) { return c == 1      ? 200u
                                                  : sea(x, y) ? 10u
                                                              : 240u; }),
       {10, 10, 10, 200},
       {240, 240, 240, 200}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DecodedImage img = DecodeImage(r.bytes);
    ASSERT_TRUE(img.ok()) << img.error;
    ASSERT_EQ(img.width, 9);
    ASSERT_EQ(img.height, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        const unsigned char* p = TopDown(img, x, y);
        const auto& want = sea(x, y) ? r.sea : r.land;
        // PNG is lossless in all these forms, so each pixel is compared exactly.
        ASSERT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), want) << x << "," << y;
      }
  }
  const DecodedImage progressive = DecodeImage(WriteProgressiveJpeg(40, 24));
  ASSERT_TRUE(progressive.ok()) << progressive.error;
  // The bottom right pixel of the pattern has green 248 and blue 244; the margin is that of the
  // colour JPEG above.
  EXPECT_NEAR(TopDown(progressive, 39, 23)[1], 39 * 255 / 40, 40);
  EXPECT_NEAR(TopDown(progressive, 39, 23)[2], 23 * 255 / 24, 40);
  // Each scan is a pass over the whole image: a file of many scans is a way
  // to make one small tile cost seconds.
  const DecodedImage slow = DecodeImage(WriteProgressiveJpeg(40, 24, true));
  // 190 scans go over the limit, while the ordinary progressive file above stays well under it.
  EXPECT_EQ(slow.error, "broken JPEG image: more than 100 scans");
}

// A PNG header claiming 2048 x 2048: refused on the pixel budget before any
// pixel memory is taken, whatever follows the header.
TEST(ImageDecoderTest, OversizedHeaderIsRefusedBeforeTheImageIsRead) {
  std::string png = Encode(true, 4, 4, 3);
  // Width follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, so it is at
  // 16 and height at 20. Both are big-endian: 00 00 08 00 is 2048. The explicit length keeps the
  // zero bytes in the string. The chunk's checksum is not updated, so the size has to be judged
  // before that matters.
  for (std::size_t at : {16u, 20u}) png.replace(at, 4, std::string("\0\0\x08\0", 4));  // width, height 2048
  // The budget is 1048576 pixels, and 2048 x 2048 is four times that.
  const DecodedImage img = DecodeImage(png, {.maxPixels = 1u << 20});
  EXPECT_NE(img.error.find("2048x2048 exceeds the budget"), std::string::npos) << img.error;
}

TEST(ImageDecoderTest, InputsThatBrokeADecoderGiveACleanError) {
  for (const char* name :
       {"tile-image-ubsan-1.bin", "tile-image-uninit-1.bin", "tile-image-heapread-1.bin", "tile-image-oom-1.bin"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFixture(name);
    // An empty input is refused as well, so without this check an unreadable fixture would pass
    // the test for the wrong reason.
    ASSERT_FALSE(bytes.empty());
    const DecodedImage img = DecodeImage(bytes);
    EXPECT_FALSE(img.ok());
    EXPECT_FALSE(img.error.empty());
    EXPECT_TRUE(img.rgba.empty());
  }
}

}  // namespace
}  // namespace kemu::test
