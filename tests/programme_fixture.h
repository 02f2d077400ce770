// The programme's timeline as the tests expect it, written once, in tests/fixtures: each call of
// the programme with its start and end on the virtual clock, its pauses and its waits for the
// display (timeline.tsv), and every pause of the start-up report with the cursor through it
// (report-pauses.tsv). The files have the capture tool's own layout, so that one test compares
// them with what it writes; every other test takes its instants from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace intro::testing {

struct ProgrammeCall {
  int call = 0;
  std::string name;
  // As the timeline writes them: whole milliseconds, or three decimals.
  std::string start_text;
  std::string end_text;
  // The same to the microsecond.
  std::int64_t start_us = 0;
  std::int64_t end_us = 0;
  std::int64_t pauses_ms = 0;
  int refresh_waits = 0;

  std::int64_t StartMs() const { return start_us / 1000; }
};

struct FixturePause {
  std::int64_t start_ms = 0;
  std::int64_t ms = 0;
  int column = 0;
  int row = 0;
};

inline std::string FixtureText(std::string_view file) {
  std::ifstream in(std::string(INTRO_TEST_FIXTURES) + "/" + std::string(file));
  if (!in) throw std::runtime_error("no fixture " + std::string(file));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of a tab-separated fixture, its heading left out.
inline std::vector<std::vector<std::string>> FixtureRows(std::string_view file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(FixtureText(file));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t'))
      fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// "286133.333" as 286133333 microseconds.
inline std::int64_t MicrosecondsOf(const std::string& ms_text) {
  const std::size_t point = ms_text.find('.');
  std::int64_t us = std::stoll(ms_text.substr(0, point)) * 1000;
  if (point != std::string::npos)
    us += std::stoll((ms_text.substr(point + 1) + "000").substr(0, 3));
  return us;
}

inline const std::vector<ProgrammeCall>& ProgrammeCalls() {
  static const std::vector<ProgrammeCall> calls = [] {
    std::vector<ProgrammeCall> read;
    for (const auto& fields : FixtureRows("timeline.tsv")) {
      read.push_back({std::stoi(fields.at(0)), fields.at(1), fields.at(2), fields.at(3),
                      MicrosecondsOf(fields.at(2)), MicrosecondsOf(fields.at(3)),
                      std::stoll(fields.at(4)), std::stoi(fields.at(5))});
    }
    return read;
  }();
  return calls;
}

// The `occurrence`th call of that name (1 for the first).
inline const ProgrammeCall& CallNamed(std::string_view name, int occurrence = 1) {
  for (const ProgrammeCall& call : ProgrammeCalls()) {
    if (call.name == name && --occurrence == 0) return call;
  }
  throw std::runtime_error("no such call in the timeline: " + std::string(name));
}

inline const ProgrammeCall& ProgrammeEnd() {
  return ProgrammeCalls().back();
}

inline const std::vector<FixturePause>& ReportPausesFixture() {
  static const std::vector<FixturePause> pauses = [] {
    std::vector<FixturePause> read;
    for (const auto& fields : FixtureRows("report-pauses.tsv")) {
      read.push_back({std::stoll(fields.at(0)), std::stoll(fields.at(1)), std::stoi(fields.at(2)),
                      std::stoi(fields.at(3))});
    }
    return read;
  }();
  return pauses;
}

}  // namespace intro::testing
