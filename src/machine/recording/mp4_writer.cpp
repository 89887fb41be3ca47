/*
 * Encodes an indexed screen as H.264 video with a fixed number of frames per second. open() builds
 * encoder, colour converter and muxer in a local Codec and moves it to codec_ only when every step
 * has succeeded. show() stores a picture as indices; RefreshFrames turns its time into a refresh
 * number, and writeUntil() encodes the picture held before it for the refreshes up to there.
 * drain() passes finished packets to the muxer, whose bytes reach the OutputFile through
 * callbacks. The first error is kept in Codec, and close() returns it. Without FFmpeg, stubs take
 * the place of all this and open() fails with a message.
 */
#include "machine/recording/mp4_writer.h"

#ifdef LUMIVO_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#endif

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "machine/look/look_image.h"
#include "machine/recording/output_file.h"
#include "machine/recording/refresh_frames.h"

namespace machine {

#ifdef LUMIVO_HAVE_FFMPEG

namespace {
constexpr int kRefreshHz = RefreshFrames::kPerSecond;
constexpr int kEncoderThreads = 4;

constexpr int kWriteBufferBytes = 1 << 16;
constexpr int kLookSourceWidth = 320;
constexpr int kLookSourceHeight = 200;

// FFmpeg's own log lines stay off standard error (LUMIVO_FFMPEG_LOG=1 lets them through);
// the last error it logged is kept to explain a failure in the program's own message.
std::mutex logLock;
std::string lastLoggedError;

// FFmpeg may call this from the encoder's own threads, hence the lock. Lower levels are more
// severe, so the first test drops warnings and information. A newer error replaces the one kept
// before.
void keepLoggedError(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 0;
  av_log_format_line(context, level, format, arguments, line, sizeof line, &prefix);
  std::string text = line + std::strspn(line, " ");
  // Drop the "[mp4 @ 0x...] " prefix and the line break.
  if (!text.empty() && text[0] == '[' && text.find("] ") != std::string::npos) text.erase(0, text.find("] ") + 2);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::lock_guard<std::mutex> hold(logLock);
  lastLoggedError = text;
}

// The log level and callback belong to the whole process, not to one writer. An unset or empty
// variable, or "0", leaves the messages captured. Clearing the last error keeps an old message
// from explaining a new failure.
void routeFfmpegLog() {
  const char* asked = std::getenv("LUMIVO_FFMPEG_LOG");
  if (asked && *asked && std::strcmp(asked, "0") != 0) {
    av_log_set_level(AV_LOG_INFO);
    return;
  }
  av_log_set_level(AV_LOG_ERROR);
  av_log_set_callback(keepLoggedError);
  const std::lock_guard<std::mutex> hold(logLock);
  lastLoggedError.clear();
}

// Takes the logged message and leaves the store empty, so a message explains one failure only.
// With none logged, FFmpeg's general text for the code is used.
std::string ffmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  std::string logged;
  {
    const std::lock_guard<std::mutex> hold(logLock);
    logged.swap(lastLoggedError);
  }
  return logged.empty() ? std::string(text) : logged;
}

// The muxer writes through these into the output file's stream: a name is only ever a
// file, never one of FFmpeg's protocols (tcp:, pipe:, ...).
int writeBytes(void* opaque, uint8_t* bytes, int size) {
  std::FILE* stream = static_cast<std::FILE*>(opaque);
  if (size <= 0) return 0;
  // FFmpeg expects a negative code on failure. If errno is 0, EIO stands in, because AVERROR(0)
  // would be 0 and not read as an error.
  if (std::fwrite(bytes, 1, size_t(size), stream) != size_t(size)) return AVERROR(errno ? errno : EIO);
  return size;
}

int64_t seekBytes(void* opaque, int64_t offset, int whence) {
  std::FILE* stream = static_cast<std::FILE*>(opaque);
  // FFmpeg asks for the size this way, without moving the position. The flush comes first because
  // fstat() does not see bytes still in the stdio buffer.
  if (whence == AVSEEK_SIZE) {
    struct stat status{};
    if (std::fflush(stream) != 0 || ::fstat(::fileno(stream), &status) != 0) return AVERROR(errno);
    return int64_t(status.st_size);
  }
  // AVSEEK_FORCE is an extra bit that fseeko() does not know; without it, whence is a plain SEEK_
  // value.
  whence &= ~AVSEEK_FORCE;
  if (::fseeko(stream, off_t(offset), whence) != 0) return AVERROR(errno);
  return int64_t(::ftello(stream));
}

// Tries a seek that moves nothing, which fails on a pipe or FIFO. open() then passes no seek
// callback, so FFmpeg knows it cannot go back in the output.
bool seekable(std::FILE* stream) { return ::ftello(stream) >= 0 && ::fseeko(stream, 0, SEEK_CUR) == 0; }
}  // namespace

// Owns all that one recording needs. The pointers start as null, so the destructor also cleans up
// after an open() that stopped halfway.
struct Mp4Writer::Codec {
  std::string path;
  OutputFile output;
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* convertContext = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint8_t> rgb;
  std::vector<uint8_t> indices;  // the picture held, converted into the frame only when one is written
  uint8_t palette[768] = {};
  // Whether frame already holds the picture in indices; show() clears it and convert() sets it.
  bool converted = false;
  int width = 0, height = 0;
  Look look = Look::Sharp;
  std::string error;

  RefreshFrames frames;
  bool havePicture = false;
  int64_t written = 0;  // frames written, the next one's pts
  uint64_t bytes = 0;

  ~Codec() {
    if (convertContext) sws_freeContext(convertContext);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (format) {
      if (format->pb) {
        // avformat_free_context() does not free a caller's own I/O context, so it goes first. The
        // buffer is read from pb because FFmpeg may have replaced the one allocated in open().
        av_freep(&format->pb->buffer);
        avio_context_free(&format->pb);
      }
      avformat_free_context(format);
    }
  }

  // Keeps the first error, since later ones tend to follow from it, and returns false so that a
  // caller can fail and return in one statement.
  bool fail(const std::string& what) {
    if (error.empty()) error = what;
    return false;
  }

  // Sends one frame, or null to begin flushing, then takes packets until the encoder wants more
  // input (EAGAIN) or has finished (EOF). One frame can yield no packet or several, as the encoder
  // looks ahead and reorders.
  bool drain(bool flushing) {
    int status = avcodec_send_frame(encoder, flushing ? nullptr : frame);
    if (status < 0 && status != AVERROR_EOF) return fail("cannot encode '" + path + "': " + ffmpegError(status));
    for (;;) {
      status = avcodec_receive_packet(encoder, packet);
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
      if (status < 0) return fail("cannot encode '" + path + "': " + ffmpegError(status));
      // The encoder counts in frames, but the muxer may have picked a finer time base in
      // avformat_write_header(). With a stream base of 1/17920 and 70 frames a second, pts 3
      // becomes 768.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This takes over the packet's data and leaves the packet blank, ready for the next round.
      status = av_interleaved_write_frame(format, packet);
      if (status < 0) return fail("cannot write '" + path + "': " + ffmpegError(status));
    }
  }

  // The screen of the look drawn at the video's size.
  void drawLook() {
    IndexedImage screen;
    screen.width = kLookSourceWidth;
    screen.height = kLookSourceHeight;
    screen.pixels = indices;
    std::memcpy(screen.palette, palette, sizeof palette);
    // Comes back as one 0xRRGGBB number per pixel and is split into bytes below. rgb has room for
    // width x height pixels, so the picture must not be larger.
    const RgbPicture picture = lookPicture(look, screen, width, height);
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
      rgb[i * 3] = uint8_t(picture.rgb[i] >> 16);
      rgb[i * 3 + 1] = uint8_t(picture.rgb[i] >> 8);
      rgb[i * 3 + 2] = uint8_t(picture.rgb[i]);
    }
  }

  bool convert() {
    const size_t count = size_t(width) * size_t(height);
    // These two looks are drawn from the small screen. For the others each index picks three
    // palette bytes: index 2 takes bytes 6 to 8.
    if (look == Look::Crt || look == Look::Square)
      drawLook();
    else
      for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], palette + indices[i] * 3, 3);
    const uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {width * 3};
    // The encoder may still refer to the buffers of a frame sent earlier. This gives the frame its
    // own copy if so; otherwise the new picture would overwrite frames still waiting to be
    // encoded.
    if (av_frame_make_writable(frame) < 0) return fail("cannot encode '" + path + "'");
    sws_scale(convertContext, planes, strides, 0, height, frame->data, frame->linesize);
    converted = true;
    return true;
  }

  // The held picture for every refresh up to, not including, `until`.
  bool writeUntil(int64_t until) {
    // Conversion waits until a frame is really due, so a picture replaced within its refresh costs
    // only a copy. With written at 10 and until at 13, one conversion serves frames 10, 11 and 12.
    if (havePicture && written < until && !converted && !convert()) return false;
    while (error.empty() && havePicture && written < until) {
      if (av_frame_make_writable(frame) < 0) return fail("cannot encode '" + path + "'");
      frame->pts = written++;
      if (!drain(false)) return false;
    }
    return error.empty();
  }
};

Mp4Writer::Mp4Writer() = default;
Mp4Writer::~Mp4Writer() = default;

// Searches as open() does, libx264 first and then any H.264 encoder, so both agree on whether one
// exists.
bool mp4Available() { return avcodec_find_encoder_by_name("libx264") || avcodec_find_encoder(AV_CODEC_ID_H264); }

bool Mp4Writer::open(const std::string& path, int width, int height, std::string& error, Look look) {
  routeFfmpegLog();
  // Built aside: an early return frees whatever exists so far and leaves codec_ as it was.
  auto c = std::make_unique<Codec>();
  c->path = path;
  c->width = width;
  c->height = height;
  c->look = look;
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) {
    error = "cannot record '" + path + "': this FFmpeg has no H.264 encoder (libx264); record a .gif instead";
    return false;
  }
  int status = avformat_alloc_output_context2(&c->format, nullptr, "mp4", nullptr);
  if (status < 0 || !c->format) {
    error = "cannot record '" + path + "': " + ffmpegError(status);
    return false;
  }
  c->stream = avformat_new_stream(c->format, nullptr);
  c->encoder = avcodec_alloc_context3(h264);
  c->frame = av_frame_alloc();
  c->packet = av_packet_alloc();
  if (!c->stream || !c->encoder || !c->frame || !c->packet) {
    error = "cannot record '" + path + "': out of memory";
    return false;
  }
  AVCodecContext* e = c->encoder;
  e->width = width;
  e->height = height;
  // This format stores colour at half the width and half the height, which is why both must be
  // even.
  e->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one frame, so a frame's number serves directly as its pts.
  e->time_base = {1, kRefreshHz};
  e->framerate = {kRefreshHz, 1};
  e->sample_aspect_ratio = {1, 1};
  // At most two seconds between key frames, which lets a player seek without decoding far.
  e->gop_size = kRefreshHz * 2;
  e->thread_count = kEncoderThreads;
  // MP4 keeps the codec's headers once for the whole file instead of in the stream, and the
  // encoder must know this before it is opened.
  if (c->format->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Sharp pixel edges: a low constant quality, and tuned for still pictures with hard edges.
  av_opt_set(e->priv_data, "preset", "veryfast", 0);
  av_opt_set(e->priv_data, "crf", "18", 0);
  av_opt_set(e->priv_data, "tune", "animation", 0);
  status = avcodec_open2(e, h264, nullptr);
  if (status < 0) {
    error = "cannot record '" + path + "': the H.264 encoder refused " + std::to_string(width) + " x " +
            std::to_string(height) + ": " + ffmpegError(status);
    return false;
  }
  // Must follow avcodec_open2(), which produces the headers copied here for the muxer.
  avcodec_parameters_from_context(c->stream->codecpar, e);
  c->stream->time_base = e->time_base;
  c->stream->avg_frame_rate = {kRefreshHz, 1};
  c->stream->r_frame_rate = {kRefreshHz, 1};
  c->stream->sample_aspect_ratio = {1, 1};
  c->frame->format = e->pix_fmt;
  c->frame->width = width;
  c->frame->height = height;
  if (av_frame_get_buffer(c->frame, 0) < 0) {
    error = "cannot record '" + path + "': out of memory";
    return false;
  }
  c->convertContext = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                              nullptr, nullptr);
  if (!c->convertContext) {
    error = "cannot record '" + path + "': no colour conversion to YUV";
    return false;
  }
  c->rgb.resize(size_t(width) * size_t(height) * 3);
  const bool drawn = look == Look::Crt || look == Look::Square;
  // show() copies exactly this many bytes, so the size sets what its caller must supply: 64000 for
  // a drawn look, width x height otherwise.
  c->indices.resize(drawn ? size_t(kLookSourceWidth) * kLookSourceHeight : size_t(width) * size_t(height));
  // The file is created only after encoder and converter have accepted the settings, so a refusal
  // up to here leaves nothing on disk.
  if (!c->output.open(path, error)) return false;
  // It has to come from av_malloc(), as FFmpeg may free or reallocate the buffer itself.
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kWriteBufferBytes));
  c->format->pb = buffer ? avio_alloc_context(buffer, kWriteBufferBytes, 1, c->output.stream(), nullptr, writeBytes,
                                              seekable(c->output.stream()) ? seekBytes : nullptr)
                         : nullptr;
  if (!c->format->pb) {
    av_free(buffer);
    error = "cannot record '" + path + "': out of memory";
    return false;
  }
  // Tells FFmpeg that pb belongs to the caller and is not to be closed by the library.
  c->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  status = avformat_write_header(c->format, nullptr);
  if (status < 0) {
    error = "cannot write '" + path + "': " + ffmpegError(status);
    return false;
  }
  codec_ = std::move(c);
  return true;
}

bool Mp4Writer::isOpen() const { return codec_ != nullptr; }

void Mp4Writer::show(const uint8_t* pixels, const uint8_t* palette, uint64_t micros) {
  Codec* c = codec_.get();
  if (!c || !c->error.empty()) return;
  // The picture held so far fills the refreshes before this one; a later picture in
  // the same refresh replaces it.
  if (!c->writeUntil(c->frames.show(micros))) return;
  // Overwrites the old picture only after writeUntil() has encoded the frames it was due.
  std::memcpy(c->indices.data(), pixels, c->indices.size());
  std::memcpy(c->palette, palette, sizeof c->palette);
  c->converted = false;
  c->havePicture = true;
}

void Mp4Writer::pause(uint64_t micros) {
  Codec* c = codec_.get();
  if (!c) return;
  // The last picture before the pause stays for its whole refresh.
  const int64_t until = c->frames.pause(micros);
  if (until >= 0) c->writeUntil(until);
}

// The order matters: the last frames, the encoder's delayed packets, the trailer with its index of
// them all, FFmpeg's buffer, then the file itself. Each step is skipped once an error is set, and
// closing with nothing open counts as success.
bool Mp4Writer::close(uint64_t micros, std::string& error) {
  Codec* c = codec_.get();
  if (!c) return true;
  const int64_t until = c->frames.end(micros);
  if (until >= 0) c->writeUntil(until);
  if (c->error.empty()) c->drain(true);
  if (c->error.empty()) {
    const int status = av_write_trailer(c->format);
    if (status < 0) c->fail("cannot write '" + c->path + "': " + ffmpegError(status));
  }
  if (c->error.empty()) {
    // FFmpeg keeps its own buffer in front of the stdio stream, and a failed write may show only
    // in pb->error.
    avio_flush(c->format->pb);
    if (c->format->pb->error < 0) c->fail("cannot write '" + c->path + "': " + ffmpegError(c->format->pb->error));
  }
  if (c->error.empty()) {
    struct stat status{};
    // Measured before commit() closes the stream. If this fails, bytes stays 0 and the recording
    // still succeeds.
    if (std::fflush(c->output.stream()) == 0 && ::fstat(::fileno(c->output.stream()), &status) == 0)
      c->bytes = uint64_t(status.st_size);
    std::string committing;
    if (!c->output.commit(committing)) c->fail(committing);
  }
  if (!c->error.empty()) {
    c->output.discard();
    error = c->error;
    return false;
  }
  // codec_ is kept, so frames() and summary() can still report on the finished recording.
  return true;
}

void Mp4Writer::discard() {
  // Nothing more is encoded: the half-written file goes, and the name keeps what it had.
  if (codec_) codec_->output.discard();
  // The destructor frees FFmpeg's buffer without flushing it, so nothing is written to the stream
  // closed above.
  codec_.reset();
}

uint64_t Mp4Writer::frames() const { return codec_ ? uint64_t(codec_->written) : 0; }

// 210 frames give 3.00 s; without a codec every figure is 0.
std::string Mp4Writer::summary() const {
  char text[128];
  const uint64_t count = frames();
  std::snprintf(text, sizeof text, "%llu frames at 70 per second, %.2f s, %.1f KB", static_cast<unsigned long long>(count),
                double(count) / kRefreshHz, codec_ ? double(codec_->bytes) / 1024.0 : 0.0);
  return text;
}

#else  // built without FFmpeg's libraries

// unique_ptr needs a complete type to destroy, even though no Codec is ever made in this build.
struct Mp4Writer::Codec {};
Mp4Writer::Mp4Writer() = default;
Mp4Writer::~Mp4Writer() = default;
bool mp4Available() { return false; }
bool Mp4Writer::open(const std::string& path, int, int, std::string& error, Look) {
  error = "cannot record '" + path + "': this build has no MP4 encoder (FFmpeg's libavcodec); record a .gif instead";
  return false;
}
bool Mp4Writer::isOpen() const { return false; }
void Mp4Writer::show(const uint8_t*, const uint8_t*, uint64_t) {}
void Mp4Writer::pause(uint64_t) {}
bool Mp4Writer::close(uint64_t, std::string&) { return true; }
void Mp4Writer::discard() {}
std::string Mp4Writer::summary() const { return {}; }
uint64_t Mp4Writer::frames() const { return 0; }

#endif

}  // namespace machine
