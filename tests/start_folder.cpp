// A temporary folder as the file table's start folder.
#include "tests/start_folder.hpp"

#include <filesystem>

namespace tavrel::testing {

HostFolder start_folder(const TempFolder& folder) {
  std::filesystem::current_path(folder.path());
  return HostFolder(folder.path().string());
}

}  // namespace tavrel::testing
