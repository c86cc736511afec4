// Sample sources for the benchmarks: an export as spreadsheets write them
// (quoted text fields holding commas and doubled quotes, numbers, dates, CR LF),
// and plain text with neither commas nor quotes.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace tavrel::bench {

inline std::string sample_csv(std::size_t size, std::uint64_t seed = 7) {
  static const char* const names[] = {"Smith, John", "O'Neil, Mary",  "Lee",
                                      "Garcia, Ana", "Brown \"Bud\"", "Nguyen, T."};
  static const char* const streets[] = {"12 Main St, Apt 4", "Old Mill Road", "5th Ave",
                                        "Rue de la Paix, 3", "Hauptstrasse 1"};
  std::mt19937_64 rng(seed);
  std::string csv;
  csv.reserve(size + 256);
  for (std::uint64_t id = 1; csv.size() < size; ++id) {
    const auto name = std::string(names[rng() % 6]);
    std::string quoted;
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += std::to_string(id) + ",\"" + quoted + "\",\"" + streets[rng() % 5] + "\"," +
           std::to_string(rng() % 100000) + "." + std::to_string(10 + rng() % 90) + ",2024-0" +
           std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10) + "," +
           std::to_string(rng() % 1000) + "\r\n";
  }
  csv.resize(size);
  return csv;
}

inline std::string sample_plain_text(std::size_t size) {
  const std::string line = "The quick brown fox jumps over the lazy dog; 0123456789.\r\n";
  std::string text;
  while (text.size() < size) text += line;
  text.resize(size);
  return text;
}

}  // namespace tavrel::bench
