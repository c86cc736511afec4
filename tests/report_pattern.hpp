// A failure's report as the tests match it: the message, then its location at
// whatever address the build gives it.
#pragma once

#include <regex>
#include <string>

namespace tavrel::testing {

// What follows the message of a failure below the start-up class.
inline const std::string report_location = " in module TAVREL4  at address [0-9A-F]{4}:[0-9A-F]{4}";

// The whole report as written to standard output, line ends and all.
inline std::regex report_pattern(const std::string& message) {
  return std::regex("\r\n" + message + report_location + "\r\n");
}

// Whether out holds the report of message and nothing else.
inline bool is_report(const std::string& out, const std::string& message) {
  return std::regex_match(out, report_pattern(message));
}

}  // namespace tavrel::testing
