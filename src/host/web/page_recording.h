// The page's recordings, by the native program's own recorder (recording_backend.h): a
// backend wrapped around the one that shows the screen. The page asks in a word it
// writes (1: begin a GIF, 3: begin a video, 2: end); the recorder begins at the next hook
// and records as it does natively. A GIF is 320 x 200 with its pixel shape in the file,
// and at the end, or at the program's end, the page gets the file. A video's frames go to
// the page as they are due (machine/web/page_video.h), and its end when it ends.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "machine/pc/backend_interface.h"
#include "machine/recording/recording_backend.h"

namespace host {

class PageRecording : public machine::ForwardingBackend {
 public:
  explicit PageRecording(machine::Backend& shown);
  ~PageRecording() override;
  PageRecording(const PageRecording&) = delete;
  PageRecording& operator=(const PageRecording&) = delete;

  void loopPass() override;
  void retraceBegan() override;
  void screenHeld() override;
  void finish(int status) override;

 private:
  // The recorder's way to the screen: every hook but the end, which stays the page's.
  class Inner : public machine::ForwardingBackend {
   public:
    using ForwardingBackend::ForwardingBackend;
    void finish(int /*status*/) override {}
  };

  void serve();  // acts on what the page asked for
  void end();
  // At a hook of the machine's, where no recorder's hook is running any more.
  void dropFinished() { finished_.clear(); }
  machine::Backend& next() { return recorder_ ? static_cast<machine::Backend&>(*recorder_) : shown_; }

  Inner inner_;
  std::unique_ptr<machine::RecordingBackend> recorder_;
  // Ended while one of their hooks may still run (the page ends a recording while the
  // machine stands paused inside the recorder's loopPass): kept until the next hook.
  std::vector<std::unique_ptr<machine::RecordingBackend>> finished_;
  int wanted_ = 0;  // written by the page: 1 or 3 to begin, 2 to end, 0 when served
  bool video_ = false;  // the recording running (or the last) is a video
  std::function<void()> previousRemake_;
};

}  // namespace host
