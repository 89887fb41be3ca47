// A file dropped onto the window, on SDL's dummy video driver in this process: the run
// ends as Esc would end it, and the window stays for the run on the dropped file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "machine/window/window_backend.h"

namespace {

void drop(const char* path) {
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup(path);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Passes of the frame loop until a key is queued (the window takes its events at most
// once a millisecond); false when none came within a generous bound.
bool passesUntilAKey(machine::WindowBackend& backend) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!machine::keyWaiting()) {
    if (std::chrono::steady_clock::now() > end) return false;
    backend.loopPass();
  }
  return true;
}

class WindowDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    machine::WindowSettings settings;
    settings.paced = false;
    std::string error;
    backend_ = machine::WindowBackend::open(settings, error);
    ASSERT_TRUE(backend_) << error;
    machine::attach(&backend_->clock(), backend_.get());
    machine::reset();
  }
  void TearDown() override {
    machine::attach(nullptr, nullptr);
    backend_.reset();
  }
  std::unique_ptr<machine::WindowBackend> backend_;
};

TEST_F(WindowDropTest, ADropInTheFrameLoopEndsTheRunAsEscAndKeepsTheWindowForTheNext) {
  backend_->loopPass();
  EXPECT_FALSE(machine::keyWaiting());
  EXPECT_EQ(backend_->takeDroppedFile(), std::nullopt);

  drop("/models/teapot.glb");
  ASSERT_TRUE(passesUntilAKey(*backend_));
  EXPECT_EQ(machine::readKey(), 27);
  backend_->loopPass();
  EXPECT_FALSE(machine::keyWaiting());  // one Esc is enough
  backend_->finish(0);                  // no last screen to linger on: the next run follows
  EXPECT_EQ(backend_->takeDroppedFile(), "/models/teapot.glb");
  EXPECT_EQ(backend_->takeDroppedFile(), std::nullopt);

  // the next run on the same window: a drop while the program waits for a key answers it,
  // and the frame loop that follows gets its Esc
  machine::reset();
  drop("/pictures/wood.png");
  backend_->waitForKey();
  ASSERT_TRUE(machine::keyWaiting());
  EXPECT_EQ(machine::readKey(), ' ');
  ASSERT_TRUE(passesUntilAKey(*backend_));
  EXPECT_EQ(machine::readKey(), 27);
  backend_->finish(0);
  EXPECT_EQ(backend_->takeDroppedFile(), "/pictures/wood.png");
}

TEST_F(WindowDropTest, AQuitWinsOverADrop) {
  backend_->loopPass();
  drop("/models/teapot.glb");
  SDL_Event close{};
  close.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  ASSERT_TRUE(passesUntilAKey(*backend_));
  EXPECT_EQ(machine::readKey(), 27);
  backend_->loopPass();
  EXPECT_FALSE(machine::keyWaiting());
  backend_->finish(0);
  EXPECT_EQ(backend_->takeDroppedFile(), std::nullopt);
}

}  // namespace
