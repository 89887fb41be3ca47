#include "host/tour.h"

#include <filesystem>

#include "machine/backend/screenshot_folder.h"

namespace host {

const char* tourScript() {
  // One pass of the frame loop per 70 Hz refresh: frames 140 is two seconds. Queued keys
  // are handled one per pass, so 30 a's move the object away over 30 frames.
  return R"(key space
frames 140
key b
frames 140
key b
key m
frames 140
key b
frames 140
key b
key t
frames 140
key b
frames 140
key b
key s
frames 105
key s
key a; key a; key a; key a; key a; key a; key a; key a; key a; key a
key a; key a; key a; key a; key a; key a; key a; key a; key a; key a
key a; key a; key a; key a; key a; key a; key a; key a; key a; key a
frames 100
key z; key z; key z; key z; key z; key z; key z; key z; key z; key z
key z; key z; key z; key z; key z; key z; key z; key z; key z; key z
key z; key z; key z; key z; key z; key z; key z; key z; key z; key z
frames 40
key d; key d; key d; key d; key d; key d
key c; key c; key c; key c; key c; key c
frames 105
key f; key f; key f; key f; key f; key f; key f; key f; key f; key f; key f; key f
key v; key v; key v; key v; key v; key v; key v; key v; key v; key v; key v; key v
frames 105
key d; key d; key d; key d; key d; key d
key c; key c; key c; key c; key c; key c
frames 40
key space
frames 70
key space
frames 70
key p
frames 140
)";
}

std::vector<machine::ScriptCommand> tourCommands() { return machine::parseScript(tourScript()).commands; }

bool playTourWithoutDisplay(Options& o) {
  if (o.backend != BackendChoice::Auto || !o.script.empty() || !o.scriptFile.empty()) return false;
  o.tour = true;
  if (o.record.empty()) {
    const std::filesystem::path folder = machine::defaultRecordingFolder();
    std::error_code ignored;  // a folder that cannot be made is named by the recording's own failure
    std::filesystem::create_directories(folder, ignored);
    o.record = (folder / kTourRecording).string();
    o.recordIsTheTours = true;
  }
  return true;
}

std::string tourRecordingNote(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return "lumivo: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set), so instead of a window\n"
         "lumivo: the tour played headless and was recorded to " +
         (error ? path : absolute.lexically_normal().string()) +
         "\nlumivo: for a window, run lumivo on a desktop; to watch it in a terminal, --backend terminal\n";
}

}  // namespace host
