#include "support/video_probe.h"

#include <cstdlib>
#include <sstream>

#include "support/processes.h"

std::map<std::string, std::string> probeVideo(const std::string& file) {
  const RunResult run = runCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                    "stream=codec_name,width,height,r_frame_rate,avg_frame_rate,nb_read_frames,"
                                    "sample_aspect_ratio",
                                    "-of", "default=nw=1", file});
  std::map<std::string, std::string> values;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

double recordedSeconds(const std::string& err) {
  const size_t at = err.find(" s, ");
  if (at == std::string::npos) return -1;
  const size_t from = err.rfind(", ", at - 1);
  return from == std::string::npos ? -1 : std::atof(err.c_str() + from + 2);
}
