// What FFmpeg's own tools and the program say of a recording.
#pragma once
#include <map>
#include <string>

// ffprobe's key=value lines for the video stream, its frames counted (codec_name, width,
// height, r_frame_rate, avg_frame_rate, nb_read_frames, sample_aspect_ratio).
std::map<std::string, std::string> probeVideo(const std::string& file);

// The seconds the program says it recorded: "lumivo: recorded ... , 27.70 s, ..."; -1 when it says none.
double recordedSeconds(const std::string& err);
