// The benchmark runs the demo's real code on the emulated PC without a backend to
// show it: initialise, the style keys, and in every pass the frame loop's own drawing
// half (drawLoopPass: the turn, renderFrame, the copy of blitRect to video memory),
// from the loop's own start values. The machine's clock is
// virtual, so the fixed pauses and retrace waits of the start and the style switches
// cost nothing; every figure is host time from the steady clock. The medians are of
// frames drawn with the stage clock off; a second pass over the configurations, after
// the first and outside its digests, draws them again with it on for the split by stage.
#include "host/bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/buffers.h"
#include "platform/simd_path.h"
#include "platform/stage_clock.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/backend_interface.h"
#include "shell/style_switch.h"
#include "shell/controls.h"
#include "shell/demo_state.h"
#include "shell/initialise.h"
#include "shell/loop_pass.h"

namespace host {
namespace {

constexpr int16_t kDistances[] = {200, 600};

using Clock = std::chrono::steady_clock;

double microsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// The demo prints progress dots and, on a failure, its messages; while the benchmark runs
// they go to the emulated text screen only, and a failure shows that screen on stderr.
class QuietOutput {
 public:
  void begin() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  void end() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

 private:
  int saved_ = -1;
};

QuietOutput quiet;

class BenchBackend : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
  void finish(int status) override {
    quiet.end();
    if (status != 0)
      std::fprintf(stderr, "lumivo: --bench: the demo did not start:\n%s", machine::textScreenLines().c_str());
  }
};

struct Configuration {
  const char* name;
  RenderStyle style;
  uint8_t styleKey;
  int16_t bump;
  int16_t fill;
};

constexpr Configuration kConfigurations[] = {
    {"phong plastic", PhongPlastic, 'p', 0, 1},
    {"phong plastic + bump", PhongPlastic, 'p', 1, 1},
    {"dots (phong plastic)", PhongPlastic, 'p', 0, 0},
    {"metal", Metal, 'm', 0, 1},
    {"metal + bump", Metal, 'm', 1, 1},
    {"phong texture", PhongTexture, 't', 0, 1},
    {"phong texture + bump", PhongTexture, 't', 1, 1},
};

struct Result {
  const Configuration* configuration;
  int16_t distance;
  int frames;
  double framesPerSecond;
  double meanMicros;
  double medianMicros;
  double p10Micros;
  double p90Micros;
  double pixelsPerFrame;
  uint64_t digest;
  StageTimes stages;  // of the timed pass
  uint64_t timedDigest;  // of the timed pass's frames: the same as digest, for the clock changes no byte
};

struct TimedPass {
  StageTimes stages;
  uint64_t digest;
};

struct StyleSwitch {
  const char* name;
  double millis;
};

// Pixels of the object: those of this frame's rectangle that differ from the background.
uint32_t pixelsDrawn() {
  const ScreenRect& frameRect = state::demo.rects.frameRect;
  const uint8_t* drawBuffer = state::buffers.drawBuffer;
  const uint8_t* backgroundBuffer = state::buffers.backgroundBuffer;
  const int minX = std::max<int>(frameRect.minX, 0), maxX = std::min<int>(frameRect.maxX, kScreenWidth - 1);
  const int minY = std::max<int>(frameRect.minY, 0), maxY = std::min<int>(frameRect.maxY, kScreenHeight - 1);
  uint32_t count = 0;
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x)
      count += drawBuffer[y * kScreenWidth + x] != backgroundBuffer[y * kScreenWidth + x];
  return count;
}

// 64-bit FNV-1a over the whole 64 KB of drawBuffer (the unseen tail too, where wrapped
// spans land) taken 8 bytes at a time, chained from the previous frame's digest: one
// value per configuration that changes when any byte of any frame does.
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

uint64_t digestFrame(uint64_t digest, const uint8_t* frame) {
  for (uint32_t at = 0; at < kBlockSize; at += 8) {
    uint64_t word;
    std::memcpy(&word, frame + at, sizeof word);
    digest = (digest ^ word) * kFnvPrime;
  }
  return digest;
}

std::string cpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return "unknown";
}

#ifndef LUMIVO_BUILD_TYPE
#define LUMIVO_BUILD_TYPE "unknown"
#endif

double percentile(const std::vector<double>& sorted, double p) {
  const double at = p * double(sorted.size() - 1);
  const size_t low = static_cast<size_t>(at);
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - double(low));
}

struct Counts {
  int warmUp;
  int measured;
};

// The frame loop's own start, with the configuration's toggles and distance; the
// rectangles go on from the last frame drawn.
DemoState& startConfiguration(const Configuration& c, int16_t distance) {
  DemoState& demo = state::demo;
  demo.setStartView();
  demo.view.bumpOn = c.bump;
  demo.view.fillOn = c.fill;
  demo.view.viewDistance = distance;
  return demo;
}

Result measure(const Configuration& c, int16_t distance, Counts counts) {
  DemoState& demo = startConfiguration(c, distance);
  const LoopSpeeds speeds = kStartSpeeds;
  std::vector<double> times;
  times.reserve(counts.measured);
  double pixels = 0;
  uint64_t digest = kFnvOffset;
  for (int frame = 0; frame < counts.warmUp + counts.measured; ++frame) {
    const Clock::time_point start = Clock::now();
    drawLoopPass(demo, speeds);
    const Clock::time_point end = Clock::now();
    digest = digestFrame(digest, state::buffers.drawBuffer);
    if (frame < counts.warmUp) continue;
    times.push_back(microsBetween(start, end));
    pixels += pixelsDrawn();
  }
  double total = 0;
  for (double t : times) total += t;
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  return {&c,
          distance,
          counts.measured,
          total > 0 ? counts.measured * 1e6 / total : 0,
          total / counts.measured,
          percentile(sorted, 0.5),
          percentile(sorted, 0.1),
          percentile(sorted, 0.9),
          pixels / counts.measured,
          digest,
          {},
          0};
}

// The same configuration drawn again from the same start, its measured frames with the
// stage clock on.
TimedPass timeStages(const Configuration& c, int16_t distance, Counts counts) {
  DemoState& demo = startConfiguration(c, distance);
  const LoopSpeeds speeds = kStartSpeeds;
  uint64_t digest = kFnvOffset;
  for (int frame = 0; frame < counts.warmUp; ++frame) {
    drawLoopPass(demo, speeds);
    digest = digestFrame(digest, state::buffers.drawBuffer);
  }
  takeStageTimes();
  state::stageClock.on = true;
  for (int frame = 0; frame < counts.measured; ++frame) {
    drawLoopPass(demo, speeds);
    // Outside the frame's own mark, so the digest is not part of any stage.
    digest = digestFrame(digest, state::buffers.drawBuffer);
  }
  state::stageClock.on = false;
  return {takeStageTimes(), digest};
}

double stageMicros(const StageTimes& t, int stage) { return t.frames ? double(t.nanos[stage]) / 1000 / t.frames : 0; }
double timedFrameMicros(const StageTimes& t) { return t.frames ? double(t.frameNanos) / 1000 / t.frames : 0; }
// The part of the timed frame outside every stage: the turn, the rectangles' union, the calls.
double betweenMicros(const StageTimes& t) {
  double sum = 0;
  for (int s = 0; s < kStageCount; ++s) sum += stageMicros(t, s);
  return std::max(0.0, timedFrameMicros(t) - sum);
}

void printTable(Counts counts, const std::vector<Result>& results, double initialiseMillis, double firstStyleMillis,
                const std::vector<StyleSwitch>& switches) {
  std::printf("lumivo benchmark: %d frames per configuration after %d of warm-up; one frame is renderFrame\n",
              counts.measured, counts.warmUp);
  std::printf("and the copy of blitRect to video memory, timed on the host's steady clock.\n");
  std::printf("The digest is of every frame drawn (warm-up included), all 64 KB of drawBuffer.\n\n");
  std::printf("cpu: %s\nbuild: %s\npath: %s\n\n", cpuModel().c_str(), LUMIVO_BUILD_TYPE,
              simdPathName(activeSimdPath()));
  std::printf("initialisation: %.1f ms (initialise %.1f ms, first style switch %.1f ms)\n",
              initialiseMillis + firstStyleMillis, initialiseMillis, firstStyleMillis);
  std::printf("style switches:");
  for (size_t i = 0; i < switches.size(); ++i)
    std::printf("%s %s %.1f ms", i ? "," : "", switches[i].name, switches[i].millis);
  std::printf("\n(the fixed pauses and retrace waits of the start and the switches are not counted)\n\n");
  std::printf("%-22s %8s %7s %9s %10s %17s %13s  %-16s\n", "configuration", "distance", "frames", "fps", "median us",
              "p10..p90 us", "pixels/frame", "digest");
  for (const Result& r : results) {
    char spread[48];
    std::snprintf(spread, sizeof spread, "%.1f..%.1f", r.p10Micros, r.p90Micros);
    std::printf("%-22s %8d %7d %9.0f %10.1f %17s %13.0f  %016llx\n", r.configuration->name, int(r.distance), r.frames,
                r.framesPerSecond, r.medianMicros, spread, r.pixelsPerFrame, static_cast<unsigned long long>(r.digest));
  }
  std::printf("\nper stage, mean us per frame: a second pass of %d frames per configuration with the stage\n",
              counts.measured);
  std::printf("clock on (the medians above are with it off; \"timed\" is this pass's whole frame, clock reads and all)\n");
  std::printf("%-22s %8s %9s %10s %6s %7s %6s %6s %7s %7s\n", "configuration", "distance", "transform", "back faces",
              "bins", "set-up", "walk", "copies", "between", "timed");
  for (const Result& r : results) {
    const StageTimes& t = r.stages;
    std::printf("%-22s %8d %9.2f %10.2f %6.2f %7.2f %6.2f %6.2f %7.2f %7.2f\n", r.configuration->name,
                int(r.distance), stageMicros(t, int(Stage::Transform)), stageMicros(t, int(Stage::BackFaces)),
                stageMicros(t, int(Stage::Bins)), stageMicros(t, int(Stage::SetUp)), stageMicros(t, int(Stage::Walk)),
                stageMicros(t, int(Stage::Copies)), betweenMicros(t), timedFrameMicros(t));
  }
}

void printJson(Counts counts, const std::vector<Result>& results, double initialiseMillis, double firstStyleMillis,
               const std::vector<StyleSwitch>& switches) {
  std::printf("{\n  \"warm_up_frames\": %d,\n  \"frames\": %d,\n", counts.warmUp, counts.measured);
  std::printf("  \"cpu\": \"%s\",\n  \"build\": \"%s\",\n  \"path\": \"%s\",\n", cpuModel().c_str(), LUMIVO_BUILD_TYPE,
              simdPathName(activeSimdPath()));
  std::printf("  \"initialisation_ms\": %.3f,\n  \"initialise_ms\": %.3f,\n  \"first_style_switch_ms\": %.3f,\n",
              initialiseMillis + firstStyleMillis, initialiseMillis, firstStyleMillis);
  std::printf("  \"style_switch_ms\": {");
  for (size_t i = 0; i < switches.size(); ++i)
    std::printf("%s\"%s\": %.3f", i ? ", " : "", switches[i].name, switches[i].millis);
  std::printf("},\n  \"configurations\": [\n");
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    const Configuration& c = *r.configuration;
    static const char* const kStyleNames[] = {"phong plastic", "metal", "phong texture"};
    std::printf(
        "    {\"name\": \"%s\", \"style\": \"%s\", \"bump\": %s, \"fill\": %s, \"distance\": %d, \"frames\": %d, "
        "\"fps\": %.1f, \"mean_us\": %.3f, \"median_us\": %.3f, \"p10_us\": %.3f, \"p90_us\": %.3f, "
        "\"pixels_per_frame\": %.1f, \"digest\": \"%016llx\",\n     \"stages_us\": {\"transform\": %.3f, "
        "\"back_faces\": %.3f, \"bins\": %.3f, \"set_up\": %.3f, \"walk\": %.3f, \"copies\": %.3f, "
        "\"between\": %.3f, \"timed_frame\": %.3f}, \"timed_digest\": \"%016llx\"}%s\n",
        c.name, kStyleNames[c.style], c.bump ? "true" : "false", c.fill ? "true" : "false", int(r.distance), r.frames,
        r.framesPerSecond, r.meanMicros, r.medianMicros, r.p10Micros, r.p90Micros, r.pixelsPerFrame,
        static_cast<unsigned long long>(r.digest), stageMicros(r.stages, int(Stage::Transform)),
        stageMicros(r.stages, int(Stage::BackFaces)), stageMicros(r.stages, int(Stage::Bins)),
        stageMicros(r.stages, int(Stage::SetUp)), stageMicros(r.stages, int(Stage::Walk)),
        stageMicros(r.stages, int(Stage::Copies)), betweenMicros(r.stages), timedFrameMicros(r.stages),
        static_cast<unsigned long long>(r.timedDigest), i + 1 < results.size() ? "," : "");
  }
  std::printf("  ]\n}\n");
}

}  // namespace

int runBench(const Options& o, const std::string& dataDirectory) {
  machine::VirtualClock clock;
  BenchBackend backend;
  machine::attach(&clock, &backend);
  machine::setFreeMemoryKb(o.memoryKb);
  machine::setDataDirectory(dataDirectory);
  machine::reset();

  quiet.begin();
  const Clock::time_point start = Clock::now();
  initialise();
  const Clock::time_point initialised = Clock::now();
  state::demo.setStartValues();
  selectPhongPlastic();
  const Clock::time_point firstStyle = Clock::now();

  const Counts counts{static_cast<int>(o.benchFrames / 10), static_cast<int>(o.benchFrames)};
  std::vector<Result> results;
  std::vector<StyleSwitch> switches;
  LoopSpeeds unused = kStartSpeeds;  // the style keys leave the speeds alone
  for (const Configuration& c : kConfigurations) {
    if (state::demo.view.renderStyle != c.style) {
      // The key path: the style switch and the full upload of the new palette.
      const Clock::time_point before = Clock::now();
      handleKey(c.styleKey, unused);
      switches.push_back({c.name, microsBetween(before, Clock::now()) / 1000});
    }
    for (int16_t distance : kDistances) results.push_back(measure(c, distance, counts));
  }
  // The timed pass from the same start as the first, so that it draws the same frames.
  state::demo.setStartValues();
  selectPhongPlastic();
  size_t next = 0;
  for (const Configuration& c : kConfigurations) {
    if (state::demo.view.renderStyle != c.style) handleKey(c.styleKey, unused);
    for (int16_t distance : kDistances) {
      const TimedPass timed = timeStages(c, distance, counts);
      results[next].stages = timed.stages;
      results[next++].timedDigest = timed.digest;
    }
  }
  quiet.end();

  const double initialiseMillis = microsBetween(start, initialised) / 1000;
  const double firstStyleMillis = microsBetween(initialised, firstStyle) / 1000;
  if (o.json)
    printJson(counts, results, initialiseMillis, firstStyleMillis, switches);
  else
    printTable(counts, results, initialiseMillis, firstStyleMillis, switches);
  std::fflush(stdout);
  machine::attach(nullptr, nullptr);
  return 0;
}

}  // namespace host
