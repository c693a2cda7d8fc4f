// PNG through libpng. libpng reports errors by calling our handler, which
// must not return: it long-jumps back to the setjmp of the phase that called
// into libpng. Each phase is a small function holding no C++ object, so the
// jump skips no destructor; the owner of the libpng structures lives in the
// caller and frees them however the phase ended.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/image_decoder_formats.h"

namespace engine::image_decoding {
namespace {

// Ancillary chunks kept at most; enough for any real image.
constexpr png_uint_32 kMaxAncillaryChunks = 128;

struct PngInput {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

struct PngError {
  char message[256];
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (length > in->size - in->pos) png_error(png, "the data ends before the image does");
  std::memcpy(out, in->data + in->pos, length);
  in->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* e = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", message ? message : "unknown libpng error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // damage that libpng recovers from is not worth a log line

// The owner of libpng's structures, whichever phase failed.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngError error{};
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// Every colour type, bit depth and transparency becomes RGBA 8-bit.
bool RequestRgba8(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The size the IHDR chunk claims, read straight from the bytes so that an
// oversized image is refused before libpng starts on it.
std::string HeaderSizeError(std::string_view bytes, const ImageDecodeLimits& limits) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return "PNG image without its header chunk";
  auto be32 = [&](std::size_t at) {
    long long v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return SizeError("PNG", be32(16), be32(20), limits);
}

}  // namespace

DecodedImage DecodePng(std::string_view bytes, const ImageDecodeLimits& limits) {
  if (std::string why = HeaderSizeError(bytes, limits); !why.empty()) return Failed(std::move(why));
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.error, OnError, OnWarning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) return Failed("PNG decoder could not start: out of memory");
  PngInput input{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  png_set_read_fn(r.png, &input, ReadFromMemory);
  png_set_user_limits(r.png, static_cast<png_uint_32>(limits.maxSidePx), static_cast<png_uint_32>(limits.maxSidePx));
  png_set_chunk_cache_max(r.png, kMaxAncillaryChunks);
  png_set_chunk_malloc_max(r.png, limits.maxBytes);  // also caps what a compressed chunk inflates to
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  auto broken = [&] { return Failed(std::string("broken PNG image: ") + r.error.message); };

  if (!ReadHeader(r.png, r.info)) return broken();
  const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  if (std::string why = SizeError("PNG", w, h, limits); !why.empty()) return Failed(std::move(why));
  if (!RequestRgba8(r.png, r.info)) return broken();
  if (png_get_rowbytes(r.png, r.info) != static_cast<std::size_t>(w) * 4)
    return Failed("PNG image whose pixels do not convert to RGBA");

  DecodedImage out;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y)  // images run top-down, textures bottom-up
    rows[y] = out.rgba.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
  if (!ReadRows(r.png, rows.data())) return broken();
  return out;
}

}  // namespace engine::image_decoding
