// The terminal's pixel pictures encoded and written by a thread of their own, so that a
// slow encoding or a terminal slow to read never holds up the machine: while a picture
// is still on its way, the screens offered meanwhile are left out, and the next one
// offered after it is sent (if it differs from what the terminal shows).
#pragma once
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "machine/terminal/pixel_picture.h"

namespace machine::terminal {

class PixelSender {
 public:
  using Writer = void (*)(const std::string& bytes);
  PixelSender(PixelProtocol protocol, Writer write);
  ~PixelSender();
  PixelSender(const PixelSender&) = delete;
  PixelSender& operator=(const PixelSender&) = delete;

  // Hands the screen to the thread unless it is still busy with the last one.
  void offer(IndexedImage screen, int columns, int rows, CellPixels cell);
  // Waits until everything taken is written: before anyone else writes to the terminal.
  void drain();
  // After drain, the bytes that remove the picture.
  std::string clear();

 private:
  struct Job {
    IndexedImage screen;
    int columns, rows;
    CellPixels cell;
  };
  void run();

  PixelPicture picture_;
  Writer write_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Job> job_;  // taken or waiting to be; empty when the thread is idle
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace machine::terminal
