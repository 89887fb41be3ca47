/*
 * Encodes and writes pictures on a worker thread, one at a time. The optional job_ is the
 * hand-over, set and reset only under mutex_. offer fills it when empty and wakes the worker, run
 * empties it once the write has returned, and drain sleeps until then.
 */
#include "machine/terminal/pixel_sender.h"

#include <utility>

namespace machine::terminal {

PixelSender::PixelSender(PixelProtocol protocol, Writer write)
    : picture_(protocol), write_(write), worker_([this] { run(); }) {}

PixelSender::~PixelSender() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void PixelSender::offer(IndexedImage screen, int columns, int rows, CellPixels cell) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job_) return;
    job_ = Job{std::move(screen), columns, rows, cell};
  }
  wake_.notify_all();
}

void PixelSender::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return !job_; });
}

std::string PixelSender::clear() {
  drain();
  std::lock_guard<std::mutex> lock(mutex_);
  return picture_.clear();
}

void PixelSender::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || job_; });
    if (!job_) return;  // stopped with nothing left to write
    // The reference outlives the unlock because offer never replaces a job that is set and only
    // this thread resets it.
    Job& job = *job_;
    lock.unlock();
    // job_ stays set while it is worked on: offer leaves it, drain waits for it.
    const std::string bytes = picture_.update(job.screen, job.columns, job.rows, job.cell);
    if (!bytes.empty()) write_(bytes);
    lock.lock();
    job_.reset();
    idle_.notify_all();
  }
}

}  // namespace machine::terminal
