/*
 * Decodes a clip's pictures and sound with FFmpeg, pulling the bytes through a VideoReader. Open
 * must succeed first: it sets up the container, a decoder for the best video stream and up to 16
 * for audio, and the clip's figures. Next then returns one picture, one block of stereo sound, or
 * the reason there is neither, and reads packets only when the decoders have run dry. All streams
 * share one frame, so ConvertPicture has to run after a Picture step and before the following
 * Next. Rewind takes the same decoders back to the start.
 */
#include "engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

constexpr int kIoBufferBytes = 32 * 1024;
// Audio streams past the sixteenth are ignored, and the clip's track count leaves them out too.
constexpr int kMaxSoundTracks = 16;
// The containers clips come in. FFmpeg would also take a still picture (or
// a dozen other formats) as a one-frame "video"; only these are opened, so
// hostile bytes meet no other demuxer either.
constexpr const char* kContainers = "mov,mp4,matroska,webm";

// FFmpeg would print its own complaints on stderr from the worker; every
// failure the player cares about comes back as our own message instead.
void QuietFfmpeg() {
  // The log level is process-wide, so setting it once serves all decoders, whichever thread makes
  // the first.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// avformat_close_input takes the address of a pointer and nulls it; here that is only the closer's
// own parameter. Several closers below work the same way.
struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct IoCloser {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);  // FFmpeg may have replaced the buffer we gave it
    avio_context_free(&io);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleCloser {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleCloser {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// One decoder of the container's streams, draining its frames in order.
struct StreamDecoder {
  // Stays -1 until OpenCodec has succeeded.
  int streamIndex = -1;
  std::unique_ptr<AVCodecContext, CodecCloser> codec;
  bool drained = false;  // gave its last frame after the end of the input
};

struct SoundTrack {
  StreamDecoder decoder;
  std::unique_ptr<SwrContext, ResampleCloser> resampler;
  // These three describe the input the resampler was built for; Resample builds a new one when a
  // frame differs from them.
  int inRate = 0;
  int inFormat = -1;
  AVChannelLayout inLayout{};
  ~SoundTrack() { av_channel_layout_uninit(&inLayout); }
};

}  // namespace

struct VideoDecoder::Impl {
  Impl(VideoReader& r, std::string_view n, const std::atomic<bool>* c) : reader(r), name(n), cancel(c) {}

  VideoReader& reader;
  std::string name;
  const std::atomic<bool>* cancel;
  std::int64_t position = 0;  // of the reader, for FFmpeg's relative seeks
  // Set by ReadPacket, so a failing reader can be told from a malformed file whatever code FFmpeg
  // passes back.
  bool readFailed = false;

  // Declared before format: members are destroyed in reverse order, and the container must not
  // outlive its I/O context.
  std::unique_ptr<AVIOContext, IoCloser> io;
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  StreamDecoder video;
  std::vector<std::unique_ptr<SoundTrack>> tracks;
  std::unique_ptr<AVPacket, PacketCloser> packet{av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameCloser> frame{av_frame_alloc()};
  std::unique_ptr<SwsContext, ScaleCloser> scaler;
  // Interleaved stereo from the latest resampling. The storage is reused, so a span from sound()
  // must be consumed before the following Next.
  std::vector<float> sound;
  std::uint16_t soundTrack = 0;
  double pictureTime = 0;
  double startTime = 0;       // of the container, seconds: the clip's time 0
  std::int64_t pictures = 0;  // since the start or the last rewind, for pictures without a time
  bool inputEnded = false;
  VideoClipInfo info;
  std::string error;

  bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_acquire); }
  bool Fail(std::string why) {
    error = "\"" + name + "\": " + std::move(why);
    return false;
  }

  static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence);
  static int Interrupt(void* opaque) { return static_cast<Impl*>(opaque)->cancelled() ? 1 : 0; }

  bool OpenContainer();
  bool OpenCodec(StreamDecoder& decoder, const AVStream& stream);
  bool OpenStreams();
  void ReadInfo();
  Step ReadMore();
  bool Receive(StreamDecoder& decoder);
  bool Resample(SoundTrack& track);
  Step FailedStep(std::string why) {
    // Cancelling makes reads fail on purpose, so the flag is asked first and no error text is set
    // for it.
    if (cancelled()) return Step::Cancelled;
    Fail(std::move(why));
    return Step::Failed;
  }
};

int VideoDecoder::Impl::ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& self = *static_cast<Impl*>(opaque);
  if (self.cancelled()) return AVERROR_EXIT;
  const std::int64_t n = self.reader.Read({buffer, static_cast<std::size_t>(size)});
  // Asked again because the flag may have been set while Read was blocking; its result then says
  // nothing about the file.
  if (self.cancelled()) return AVERROR_EXIT;
  // A count larger than the buffer is treated as a failed read, before it can move position.
  if (n < 0 || n > size) {
    self.readFailed = true;
    return AVERROR(EIO);
  }
  if (n == 0) return AVERROR_EOF;
  self.position += n;
  return static_cast<int>(n);
}

std::int64_t VideoDecoder::Impl::SeekTo(void* opaque, std::int64_t offset, int whence) {
  auto& self = *static_cast<Impl*>(opaque);
  const std::int64_t size = self.reader.Size();
  // AVSEEK_FORCE can be combined with the other modes and is removed so that the comparisons below
  // match.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return size >= 0 ? size : AVERROR(ENOSYS);
  // With position 300 and size 1000, SEEK_CUR with +50 gives 350 and SEEK_END with -100 gives 900.
  // Otherwise the offset is already absolute.
  std::int64_t target = offset;
  if (whence == SEEK_CUR) target = self.position + offset;
  if (whence == SEEK_END) {
    if (size < 0) return AVERROR(ENOSYS);
    target = size + offset;
  }
  if (target < 0 || !self.reader.Seek(target)) return AVERROR(EIO);
  // Moved only after the reader has accepted the seek, so a refused one leaves later relative
  // seeks correct.
  self.position = target;
  return target;
}

bool VideoDecoder::Impl::OpenContainer() {
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return Fail("out of memory");
  io.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, this, &ReadPacket, nullptr, &SeekTo));
  // Without an I/O context the buffer is still ours to free; once there is one, IoCloser frees it.
  if (!io) {
    av_free(buffer);
    return Fail("out of memory");
  }
  AVFormatContext* ctx = avformat_alloc_context();
  if (ctx == nullptr) return Fail("out of memory");
  ctx->pb = io.get();
  // Marks pb as the caller's, so closing the container leaves the I/O context to us.
  ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
  ctx->interrupt_callback = {&Interrupt, this};
  // Duplicated because the format context frees this string itself.
  ctx->format_whitelist = av_strdup(kContainers);
  // On failure FFmpeg frees the context itself (our I/O context stays ours).
  const int opened = avformat_open_input(&ctx, nullptr, nullptr, nullptr);
  if (opened < 0) {
    if (readFailed) return Fail("reading failed at byte " + std::to_string(position));
    return Fail("not a video file we can read");
  }
  format.reset(ctx);
  // Reads ahead to learn what the header leaves out. The packets it looked at are buffered, and
  // av_read_frame still returns them.
  const int found = avformat_find_stream_info(ctx, nullptr);
  if (readFailed) return Fail("reading failed at byte " + std::to_string(position));
  if (found < 0) return Fail("its streams cannot be read (" + ErrorText(found) + ")");
  return true;
}

bool VideoDecoder::Impl::OpenCodec(StreamDecoder& decoder, const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (codec == nullptr) return Fail(std::string("no decoder for its ") + avcodec_get_name(stream.codecpar->codec_id));
  decoder.codec.reset(avcodec_alloc_context3(codec));
  if (!decoder.codec) return Fail("out of memory");
  if (avcodec_parameters_to_context(decoder.codec.get(), stream.codecpar) < 0)
    return Fail(std::string("its ") + codec->name + " stream is damaged");
  decoder.codec->thread_count = 1;  // the worker is the one thread a clip gets
  decoder.codec->pkt_timebase = stream.time_base;
  const int opened = avcodec_open2(decoder.codec.get(), codec, nullptr);
  if (opened < 0)
    return Fail(std::string("its ") + codec->name + " stream cannot be decoded (" + ErrorText(opened) + ")");
  // Set last, and it is how ReadMore matches packets to this decoder.
  decoder.streamIndex = stream.index;
  return true;
}

bool VideoDecoder::Impl::OpenStreams() {
  const int best = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best < 0) return Fail("holds no video stream");
  const AVStream& stream = *format->streams[best];
  const AVCodecParameters& par = *stream.codecpar;
  // Also keeps zero and negative sides away from ConvertPicture, which computes h - 1 as an
  // unsigned size.
  if (par.width <= 0 || par.height <= 0 || par.width > kMaxSide || par.height > kMaxSide)
    return Fail("a picture of " + std::to_string(par.width) + "x" + std::to_string(par.height) + " is outside 1.." +
                std::to_string(kMaxSide) + " a side");
  if (!OpenCodec(video, stream)) return false;
  // Track numbers count audio streams only: with video at stream 0 and audio at 1 and 2, the
  // tracks are 0 and 1.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream& s = *format->streams[i];
    if (s.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (tracks.size() == kMaxSoundTracks) break;
    auto track = std::make_unique<SoundTrack>();
    if (!OpenCodec(track->decoder, s)) return false;
    tracks.push_back(std::move(track));
  }
  return true;
}

void VideoDecoder::Impl::ReadInfo() {
  const AVStream& stream = *format->streams[video.streamIndex];
  info.width = static_cast<std::uint32_t>(stream.codecpar->width);
  info.height = static_cast<std::uint32_t>(stream.codecpar->height);
  const AVRational rate = av_guess_frame_rate(format.get(), const_cast<AVStream*>(&stream), nullptr);
  // An unknown rate stays 0, which Next checks before dividing by it.
  if (rate.num > 0 && rate.den > 0) info.frameRate = av_q2d(rate);
  // The container's duration comes first, in microseconds: 12500000 gives 12.5 s. The stream's own
  // is in its time base: 450000 at 1/90000 gives 5 s. With neither, length stays 0.
  if (format->duration > 0) {
    info.length = static_cast<double>(format->duration) / AV_TIME_BASE;
  } else if (stream.duration > 0) {
    info.length = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  }
  if (format->start_time != AV_NOPTS_VALUE) startTime = static_cast<double>(format->start_time) / AV_TIME_BASE;
  info.audioTrackCount = static_cast<std::uint16_t>(tracks.size());
}

// Reads one packet and hands it to its decoder; at the end, flushes them all.
VideoDecoder::Step VideoDecoder::Impl::ReadMore() {
  const int read = av_read_frame(format.get(), packet.get());
  if (cancelled()) return Step::Cancelled;
  // Has to come before the end check: a failed read can also leave the I/O context marked as ended
  // and would pass for a normal finish.
  if (readFailed) return FailedStep("reading failed at byte " + std::to_string(position));
  // A demuxer may report another error where a cut-off file stops; with the input used up, that
  // counts as the end too.
  if (read == AVERROR_EOF || (read < 0 && avio_feof(format->pb))) {
    inputEnded = true;
    // A null packet starts draining: the decoder hands out the frames it still holds, then
    // AVERROR_EOF.
    avcodec_send_packet(video.codec.get(), nullptr);
    for (auto& t : tracks) avcodec_send_packet(t->decoder.codec.get(), nullptr);
    return Step::Picture;  // not a picture yet: the caller drains the decoders
  }
  if (read < 0) return FailedStep("its data cannot be read (" + ErrorText(read) + ")");
  // Packets of streams without a decoder, such as subtitles, find no target and are dropped.
  StreamDecoder* target = packet->stream_index == video.streamIndex ? &video : nullptr;
  for (auto& t : tracks)
    if (packet->stream_index == t->decoder.streamIndex) target = &t->decoder;
  // A damaged packet is passed over: the decoder conceals what it can.
  if (target != nullptr) avcodec_send_packet(target->codec.get(), packet.get());
  // Releases the data av_read_frame handed over, since the same packet object is filled again next
  // time.
  av_packet_unref(packet.get());
  return Step::Picture;
}

bool VideoDecoder::Impl::Receive(StreamDecoder& decoder) {
  if (decoder.drained) return false;
  const int got = avcodec_receive_frame(decoder.codec.get(), frame.get());
  // Other codes, such as EAGAIN when the decoder wants more input, also return false but leave it
  // open for later frames.
  if (got == AVERROR_EOF) decoder.drained = true;
  return got == 0;
}

bool VideoDecoder::Impl::Resample(SoundTrack& track) {
  const AVFrame& f = *frame;
  if (f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0 || f.nb_samples <= 0) return false;
  if (!track.resampler || f.sample_rate != track.inRate || f.format != track.inFormat ||
      av_channel_layout_compare(&f.ch_layout, &track.inLayout) != 0) {
    AVChannelLayout in{};
    // A frame that gives only a channel count gets the default layout for it, so two channels are
    // taken as stereo.
    if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&in, f.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &f.ch_layout) < 0)
      return false;
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    const int made = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, kMixerSampleRate, &in,
                                         static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    track.resampler.reset(swr);
    // made is tested first because swr may be null when it is negative.
    if (made < 0 || swr_init(swr) < 0) {
      track.resampler.reset();
      return false;
    }
    track.inRate = f.sample_rate;
    track.inFormat = f.format;
    av_channel_layout_uninit(&track.inLayout);
    // Remembers the frame's own layout, not a default put in its place, so the next frame like it
    // compares equal and keeps the resampler.
    av_channel_layout_copy(&track.inLayout, &f.ch_layout);
  }
  // An upper bound per channel, counting samples the resampler still holds: 1024 needs 2048
  // floats. The vector is cut to the real count after converting.
  const int room = swr_get_out_samples(track.resampler.get(), f.nb_samples);
  if (room <= 0) return false;
  sound.resize(static_cast<std::size_t>(room) * 2);
  auto* out = reinterpret_cast<std::uint8_t*>(sound.data());
  const int made =
      swr_convert(track.resampler.get(), &out, room, const_cast<const std::uint8_t**>(f.extended_data), f.nb_samples);
  if (made <= 0) return false;
  sound.resize(static_cast<std::size_t>(made) * 2);
  // Decoders may hand back stray values on hostile input; the mixer relies on finite samples.
  for (float& s : sound)
    if (!std::isfinite(s)) s = 0;
  return true;
}

VideoDecoder::VideoDecoder(VideoReader& reader, std::string_view name, const std::atomic<bool>* cancel)
    : impl_(std::make_unique<Impl>(reader, name, cancel)) {
  QuietFfmpeg();
}

VideoDecoder::~VideoDecoder() {
  // The decoders and the container go before the I/O context they read through.
  impl_->tracks.clear();
  impl_->video.codec.reset();
  impl_->format.reset();
  impl_->io.reset();
}

bool VideoDecoder::Open() {
  Impl& m = *impl_;
  // Both are allocated by Impl's member initialisers, which cannot report a failure, so it is
  // caught here.
  if (!m.packet || !m.frame) return m.Fail("out of memory");
  if (!m.OpenContainer() || !m.OpenStreams()) return false;
  m.ReadInfo();
  return true;
}

const VideoClipInfo& VideoDecoder::info() const { return impl_->info; }
const std::string& VideoDecoder::error() const { return impl_->error; }
double VideoDecoder::pictureTime() const { return impl_->pictureTime; }
std::uint16_t VideoDecoder::soundTrack() const { return impl_->soundTrack; }
std::span<const float> VideoDecoder::sound() const { return impl_->sound; }

VideoDecoder::Step VideoDecoder::Next() {
  Impl& m = *impl_;
  if (!m.format) return m.FailedStep("not open");
  for (;;) {
    if (m.cancelled()) return Step::Cancelled;
    if (m.Receive(m.video)) {
      const std::int64_t pts = m.frame->best_effort_timestamp;
      const AVStream& stream = *m.format->streams[m.video.streamIndex];
      // A pts of 90000 at 1/90000 is 1 s, or 0.5 s into a clip whose container starts at 0.5.
      // Without a pts the count decides: at 25 frames per second, pictures = 30 gives 1.2 s.
      m.pictureTime = pts != AV_NOPTS_VALUE
                          ? static_cast<double>(pts) * av_q2d(stream.time_base) - m.startTime
                          : (m.info.frameRate > 0 ? static_cast<double>(m.pictures) / m.info.frameRate : 0.0);
      ++m.pictures;
      return Step::Picture;
    }
    // Reached only when no picture is waiting. Lower tracks go first, and frames that yield no
    // samples are skipped.
    for (std::size_t i = 0; i < m.tracks.size(); ++i) {
      SoundTrack& track = *m.tracks[i];
      while (m.Receive(track.decoder)) {
        const bool made = m.Resample(track);
        // The samples are now in sound. Emptying the frame also makes ConvertPicture return false
        // after a Sound step, as the width is then 0.
        av_frame_unref(m.frame.get());
        if (made) {
          m.soundTrack = static_cast<std::uint16_t>(i);
          return Step::Sound;
        }
      }
    }
    // Flushed, a decoder that gives no frame has nothing more.
    if (m.inputEnded) return Step::End;
    // The decoders have just run out of frames, so they can accept a packet. Picture from ReadMore
    // only means that the loop should try them again.
    const Step read = m.ReadMore();
    if (read != Step::Picture) return read;
  }
}

bool VideoDecoder::ConvertPicture(std::span<std::uint8_t> rgba) {
  Impl& m = *impl_;
  const AVFrame& f = *m.frame;
  const int w = static_cast<int>(m.info.width);
  const int h = static_cast<int>(m.info.height);
  if (rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 || f.width <= 0 || f.height <= 0)
    return false;
  // A stream may change size part-way; each picture is scaled to the clip's.
  m.scaler.reset(sws_getCachedContext(m.scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), w, h,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  // sws_getCachedContext took over the released context, reusing it if sizes and format match and
  // freeing it otherwise, so a null result leaves nothing behind.
  if (!m.scaler) return false;
  // Written from the last row up: the texture's row 0 is the picture's bottom.
  std::uint8_t* dst[4] = {rgba.data() + static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w) * 4};
  // For a 4x3 picture the first row is written at byte 32 and each following one 16 bytes earlier,
  // ending at byte 0.
  int stride[4] = {-w * 4};
  const int rows = sws_scale(m.scaler.get(), f.data, f.linesize, 0, f.height, dst, stride);
  return rows == h;
}

bool VideoDecoder::Rewind() {
  Impl& m = *impl_;
  // Needs an opened container. With stream index -1 the times are in AV_TIME_BASE units, and using
  // start as the upper limit too keeps the seek from landing after it.
  const std::int64_t start = m.format->start_time != AV_NOPTS_VALUE ? m.format->start_time : 0;
  const int sought = avformat_seek_file(m.format.get(), -1, INT64_MIN, start, start, 0);
  if (sought < 0) return m.Fail("cannot go back to its start (" + ErrorText(sought) + ")");
  // Drops frames from before the seek and ends draining; without this, a decoder that had reached
  // the end would refuse new packets.
  avcodec_flush_buffers(m.video.codec.get());
  m.video.drained = false;
  for (auto& t : m.tracks) {
    avcodec_flush_buffers(t->decoder.codec.get());
    t->decoder.drained = false;
  }
  m.inputEnded = false;
  // Pictures without a pts are timed by this count, so it restarts with the clip.
  m.pictures = 0;
  return true;
}

}  // namespace engine
