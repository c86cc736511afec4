// For tests: a fresh folder in the temporary folder, with everything in it
// removed again at the end, and small helpers to put files there and read them.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tavrel::testing {

// A fresh folder removed again at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  // The names in the folder (or in a folder below it).
  std::set<std::string> names(const std::string& below = "") const;

 private:
  std::filesystem::path path_;
};

}  // namespace tavrel::testing
