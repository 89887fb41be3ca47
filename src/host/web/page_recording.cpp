#include "host/web/page_recording.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/backend/seen_screen.h"
#include "machine/web/page_bridge.h"
#include "machine/web/page_video.h"

namespace host {

namespace {
constexpr const char* kRecordingPath = "/tmp/lumivo-recording.gif";  // in the page's memory
constexpr int kBeginGif = 1;
constexpr int kEnd = 2;
constexpr int kBeginVideo = 3;
}  // namespace

PageRecording::PageRecording(machine::Backend& shown) : ForwardingBackend(shown), inner_(shown) {
  // The page's file system starts with the file mode mask 0777, under which the recording
  // would be made without a permission to read it back; a process elsewhere starts with 022.
  ::umask(022);
  machine::web::offerGifRecording(&wanted_);
  // While the machine stands paused the page may still end a recording.
  previousRemake_ = machine::hostView().remake;
  machine::hostView().remake = [this] {
    if (previousRemake_) previousRemake_();
    serve();
  };
}

PageRecording::~PageRecording() { machine::hostView().remake = previousRemake_; }

void PageRecording::serve() {
  const int wanted = wanted_;
  wanted_ = 0;
  if (wanted == kBeginVideo && !recorder_) {
    recorder_ = std::make_unique<machine::RecordingBackend>(inner_);
    recorder_->open(std::make_unique<machine::web::PageVideo>(), "the page's video", /*fromPass=*/0);
    video_ = true;
  } else if (wanted == kBeginGif && !recorder_) {
    video_ = false;
    recorder_ = std::make_unique<machine::RecordingBackend>(inner_);
    std::string error;
    if (!recorder_->open(kRecordingPath, /*minimumDelay=*/2, /*fromPass=*/0, machine::kRawCapture, error)) {
      std::fprintf(stderr, "lumivo: the GIF recording cannot begin: %s\n", error.c_str());
      recorder_.reset();
      machine::web::giveRecording(nullptr, 0);
    }
  } else if (wanted == kEnd && recorder_) {
    end();
  }
}

void PageRecording::end() {
  recorder_->finish(0);
  const bool failed = recorder_->failed();
  finished_.push_back(std::move(recorder_));
  if (video_) return;  // the page has had its frames and their end
  std::vector<uint8_t> bytes;
  if (std::FILE* file = std::fopen(kRecordingPath, "rb")) {
    uint8_t block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
  }
  std::remove(kRecordingPath);
  if (failed || bytes.empty()) {
    machine::web::giveRecording(nullptr, 0);
  } else {
    machine::web::giveRecording(bytes.data(), int(bytes.size()));
  }
}

void PageRecording::loopPass() {
  dropFinished();
  serve();
  next().loopPass();
}

void PageRecording::retraceBegan() {
  dropFinished();
  serve();
  next().retraceBegan();
}

void PageRecording::screenHeld() {
  dropFinished();
  serve();
  next().screenHeld();
}

void PageRecording::finish(int status) {
  if (recorder_) end();
  shown_.finish(status);
}

}  // namespace host
