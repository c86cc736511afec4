// GetLastError to error numbers, as one table.
#include "runtime/windows/errors.hpp"

namespace tavrel {
namespace {

// The system's ERROR_ values, spelled out so that no <windows.h> is needed.
namespace win {
constexpr std::uint32_t file_not_found = 2;
constexpr std::uint32_t path_not_found = 3;
constexpr std::uint32_t too_many_open_files = 4;
constexpr std::uint32_t access_denied = 5;
constexpr std::uint32_t invalid_drive = 15;
constexpr std::uint32_t write_protect = 19;
constexpr std::uint32_t sharing_violation = 32;
constexpr std::uint32_t lock_violation = 33;
constexpr std::uint32_t handle_disk_full = 39;
constexpr std::uint32_t disk_full = 112;
constexpr std::uint32_t directory = 267;  // a folder where a file was named
}  // namespace win

struct LastErrorRule {
  std::uint32_t code;
  Error number;
};

constexpr LastErrorRule last_error_rules[] = {
    {win::file_not_found, file_not_found},
    {win::path_not_found, path_not_found},
    {win::invalid_drive, path_not_found},
    {win::access_denied, path_file_access_error},
    {win::disk_full, disk_full},
    {win::handle_disk_full, disk_full},
    {win::write_protect, permission_denied},
    {win::sharing_violation, permission_denied},
    {win::lock_violation, permission_denied},
    {win::too_many_open_files, too_many_files},
    {win::directory, device_unavailable},
};

ErrorNumber table_error(std::uint32_t last_error, FileStep step) {
  // A missing folder on the way is reported by some calls as a missing file.
  if (step == FileStep::folder && last_error == win::file_not_found) return path_not_found;
  for (const auto& rule : last_error_rules) {
    if (rule.code == last_error) return rule.number;
  }
  return device_io_error;
}

}  // namespace

ErrorNumber error_for(std::uint32_t last_error, FileStep step) {
  return host_error_number(last_error, step, table_error);
}

}  // namespace tavrel
