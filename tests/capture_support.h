// Shared by the tests of the capture tool: a working directory of the test process, and videos
// read back: what ffprobe says of a file, when each frame is presented, and chosen frames decoded
// by ffmpeg into RGB, its conversion honouring the colour tags the file carries.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "machine/surface.h"

namespace intro::testing {

namespace fs = std::filesystem;

// Every test process works in a directory of its own, removed when it ends.
inline const fs::path& WorkRoot() {
  static const fs::path root = [] {
    const fs::path made =
        fs::temp_directory_path() / ("intro-capture-test-" + std::to_string(getpid()));
    fs::remove_all(made);
    fs::create_directories(made);
    return made;
  }();
  return root;
}

class RemoveWorkRoot : public ::testing::Environment {
 public:
  void TearDown() override { fs::remove_all(WorkRoot()); }
};

inline const auto* const kRemoveWorkRoot = ::testing::AddGlobalTestEnvironment(new RemoveWorkRoot);

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char ch : text)
    quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

inline bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The video tests read the videos back with ffmpeg: without it they fail at once, naming the
// package, rather than pass unseen. ASSERT_TRUE(VideoToolsInstalled()).
inline ::testing::AssertionResult VideoToolsInstalled() {
  if (OnPath("ffmpeg") && OnPath("ffprobe")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "ffmpeg and ffprobe are not installed: they come with the Debian package ffmpeg, "
            "which scripts/setup installs";
}

// Runs a shell command with its standard output into `output`; true when it succeeds.
inline bool RunInto(const std::string& command, const fs::path& output) {
  return std::system((command + " >" + ShellQuoted(output) + " 2>&1 </dev/null").c_str()) == 0;
}

struct ProbedVideo {
  // Every "key=value" ffprobe gives for the video stream, and the file's duration as
  // format_duration.
  std::map<std::string, std::string> facts;
  std::vector<double> frame_s;
  int width = 0;
  int height = 0;

  std::string Fact(const std::string& key) const {
    const auto found = facts.find(key);
    return found == facts.end() ? std::string() : found->second;
  }
  double DurationS() const { return std::stod(facts.at("format_duration")); }
  // The stream's own duration, where the container keeps one.
  std::optional<double> StreamDurationS() const {
    const auto found = facts.find("duration");
    if (found == facts.end() || found->second == "N/A") return {};
    return std::stod(found->second);
  }
  // The frame presented `at_s` into the video: the last one that begins at or before it.
  int FrameShownAt(double at_s) const {
    int shown = -1;
    for (std::size_t frame = 0; frame < frame_s.size() && frame_s[frame] <= at_s + 1e-9; ++frame)
      shown = static_cast<int>(frame);
    return shown;
  }
};

inline ProbedVideo ProbeVideo(const fs::path& video) {
  ProbedVideo probed;
  const fs::path facts = video.string() + ".facts";
  EXPECT_TRUE(
      RunInto("ffprobe -v error -select_streams v:0 -show_entries "
              "stream=codec_name,pix_fmt,width,height,color_space,color_transfer,"
              "color_primaries,color_range,chroma_location,duration:format=duration:format_tags="
              "title,comment "
              "-of default=noprint_wrappers=1 " +
                  ShellQuoted(video),
              facts))
      << ReadFile(facts);
  std::istringstream fact_lines(ReadFile(facts));
  for (std::string line; std::getline(fact_lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // The file's duration follows the stream's.
    probed.facts[probed.facts.count(key) ? "format_" + key : key] = line.substr(equals + 1);
  }
  if (probed.facts.count("width")) probed.width = std::stoi(probed.facts["width"]);
  if (probed.facts.count("height")) probed.height = std::stoi(probed.facts["height"]);
  // The packets' times, read without decoding: every format written here stores its frames in
  // the order they are presented.
  const fs::path times = video.string() + ".times";
  EXPECT_TRUE(
      RunInto("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
              "-of default=noprint_wrappers=1:nokey=1 " +
                  ShellQuoted(video),
              times))
      << ReadFile(times);
  std::istringstream time_lines(ReadFile(times));
  for (std::string line; std::getline(time_lines, line);) {
    if (!line.empty()) probed.frame_s.push_back(std::stod(line));
  }
  return probed;
}

// One decoded frame, row by row.
using RgbFrame = std::vector<Rgb>;

// Decodes the frames numbered `frames` (in ascending order, without repeats) of a video of
// `probed`'s size.
inline std::vector<RgbFrame> DecodeFrames(const fs::path& video, const ProbedVideo& probed,
                                          const std::vector<int>& frames) {
  std::string select;
  for (const int frame : frames)
    select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(frame) + ")";
  const fs::path rgb = video.string() + ".rgb";
  const fs::path errors = video.string() + ".errors";
  // Every frame needs no selection (nor could one so long be parsed).
  const bool every_frame = frames.size() == probed.frame_s.size();
  const std::string command =
      "ffmpeg -v error -nostdin -y -i " + ShellQuoted(video) +
      (every_frame ? std::string() : " -vf " + ShellQuoted("select=" + select)) +
      " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " + ShellQuoted(rgb) + " 2>" +
      ShellQuoted(errors);
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(errors);
  const std::string bytes = ReadFile(rgb);
  const std::size_t frame_pixels = static_cast<std::size_t>(probed.width) * probed.height;
  std::vector<RgbFrame> decoded;
  EXPECT_EQ(bytes.size(), frame_pixels * 3 * frames.size()) << video;
  for (std::size_t at = 0; at + frame_pixels * 3 <= bytes.size(); at += frame_pixels * 3) {
    RgbFrame frame(frame_pixels);
    for (std::size_t pixel = 0; pixel < frame_pixels; ++pixel) {
      frame[pixel] = Rgb{static_cast<std::uint8_t>(bytes[at + pixel * 3]),
                         static_cast<std::uint8_t>(bytes[at + pixel * 3 + 1]),
                         static_cast<std::uint8_t>(bytes[at + pixel * 3 + 2])};
    }
    decoded.push_back(std::move(frame));
  }
  return decoded;
}

// The largest difference of one channel between two colours.
inline int ChannelDistance(const Rgb& one, const Rgb& other) {
  const int red = std::abs(one.red - other.red);
  const int green = std::abs(one.green - other.green);
  const int blue = std::abs(one.blue - other.blue);
  return std::max(red, std::max(green, blue));
}

}  // namespace intro::testing
