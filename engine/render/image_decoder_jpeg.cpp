// JPEG through libjpeg-turbo. Its fatal errors go to error_exit, which by
// default prints and exits the process; ours formats the message and
// long-jumps back to the setjmp of the phase that called into the library.
// Each phase is a small function holding no C++ object, so the jump skips no
// destructor; the owner of the decompressor lives in the caller.

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "engine/render/image_decoder_formats.h"

namespace engine::image_decoding {
namespace {

// A progressive image may hold any number of scans, each a full pass over
// the coefficients; real images use about ten.
constexpr int kMaxScans = 100;

struct JpegError {
  jpeg_error_mgr base;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

struct JpegProgress {
  jpeg_progress_mgr base;  // first: libjpeg hands back a pointer to it
  JpegError* error;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings are damage the library papers over; only a truncated image (the
// rest painted grey) is worth refusing.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
  ++cinfo->err->num_warnings;
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number <= kMaxScans) return;
  auto* p = reinterpret_cast<JpegProgress*>(cinfo->progress);
  std::snprintf(p->error->message, sizeof p->error->message, "more than %d scans", kMaxScans);
  std::longjmp(p->error->jump, 1);
}

// The owner of the decompressor, whichever phase failed.
struct JpegReader {
  jpeg_decompress_struct cinfo{};
  JpegError error{};
  JpegProgress progress{};
  bool created = false;
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool ReadHeader(JpegReader* r, const unsigned char* data, unsigned long size, long memoryBudget) {
  if (setjmp(r->error.jump)) return false;
  r->created = true;  // a failed create leaves the struct in a state destroy accepts
  jpeg_create_decompress(&r->cinfo);
  r->cinfo.mem->max_memory_to_use = memoryBudget;
  r->cinfo.progress = &r->progress.base;
  jpeg_mem_src(&r->cinfo, data, size);
  jpeg_read_header(&r->cinfo, TRUE);
  return true;
}

bool ReadRows(JpegReader* r, unsigned char* pixels, JDIMENSION width, JDIMENSION height) {
  if (setjmp(r->error.jump)) return false;
  r->cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&r->cinfo);
  if (r->cinfo.output_width != width || r->cinfo.output_height != height || r->cinfo.output_components != 4) {
    std::snprintf(r->error.message, sizeof r->error.message, "the decoder's output does not match the header");
    return false;
  }
  while (r->cinfo.output_scanline < height) {
    // images run top-down, textures bottom-up
    JSAMPROW row = pixels + static_cast<std::size_t>(height - 1 - r->cinfo.output_scanline) * width * 4;
    jpeg_read_scanlines(&r->cinfo, &row, 1);
  }
  return true;
}

}  // namespace

DecodedImage DecodeJpeg(std::string_view bytes, const ImageDecodeLimits& limits) {
  JpegReader r;
  r.cinfo.err = jpeg_std_error(&r.error.base);
  r.error.base.error_exit = OnError;
  r.error.base.emit_message = OnMessage;
  r.error.base.output_message = OnOutput;
  r.progress.base.progress_monitor = OnProgress;
  r.progress.error = &r.error;
  auto broken = [&] { return Failed(std::string("broken JPEG image: ") + r.error.message); };

  // Working memory beyond the pixels: a progressive image keeps every
  // coefficient (two bytes for each of up to three samples a pixel).
  const long budget = static_cast<long>(limits.maxPixels * 8 + (4u << 20));
  if (!ReadHeader(&r, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                  budget))
    return broken();
  const JDIMENSION w = r.cinfo.image_width, h = r.cinfo.image_height;
  if (std::string why = SizeError("JPEG", w, h, limits); !why.empty()) return Failed(std::move(why));

  DecodedImage out;
  out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  if (!ReadRows(&r, out.rgba.data(), w, h)) return broken();
  if (r.error.truncated) return Failed("broken JPEG image: the data ends before the image does");
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return out;
}

}  // namespace engine::image_decoding
