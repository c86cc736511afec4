// The file table on the Windows backend, with real files under Wine: what an
// old output keeps, and what another program may do with a file the table holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/files/files.hpp"
#include "runtime/host/host_files.hpp"
#include "tests/start_folder.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel {
namespace {

using testing::TempFolder;

TEST(WindowsFiles, ALongerOldOutputIsCutToTheNewBytes) {
  TempFolder folder;
  folder.write("OUT.TXT", std::string(100'000, 'z'));
  FileTable files(testing::start_folder(folder));
  files.open_file("out.txt", 2, FileMode::sequential_output);
  files.write_file_text(2, "new");
  files.close_all_files();
  EXPECT_EQ(folder.read("OUT.TXT"), "new");
}

// Another program opens the file while the table holds it, sharing everything
// itself: only the table's sharing mode can refuse it.
struct SharingCase {
  const char* name;
  FileMode mode;
  DWORD access;  // what the other program asks
  DWORD error;   // what it gets, 0 for its handle
};

TEST(WindowsFiles, AnotherProgramMayOnlyReadASourceAndNeverTouchAnOutput) {
  const SharingCase cases[] = {
      {"reads the source", FileMode::sequential_input, GENERIC_READ, 0},
      {"writes the source", FileMode::sequential_input, GENERIC_WRITE, ERROR_SHARING_VIOLATION},
      {"reads the output", FileMode::sequential_output, GENERIC_READ, ERROR_SHARING_VIOLATION},
      {"writes the output", FileMode::sequential_output, GENERIC_WRITE, ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("FILE.TXT", "old");
    FileTable files(testing::start_folder(folder));
    files.open_file("file.txt", 1, c.mode);
    HANDLE other = CreateFileW((folder / "FILE.TXT").wstring().c_str(), c.access,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = other == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    EXPECT_EQ(error, c.error);
    files.close_all_files();
  }
}

}  // namespace
}  // namespace tavrel
