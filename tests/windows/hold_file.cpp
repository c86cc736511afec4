// A second Windows program for the end-to-end cases: it holds one file open the
// way another program would, says "held" on standard output, and lets go when its
// standard input ends.
//   hold_file.exe exclusive NAME   (read access, no sharing at all)
//   hold_file.exe writing NAME     (write access, everyone may share)
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool exclusive = std::strcmp(argv[1], "exclusive") == 0;
  const DWORD access = exclusive ? GENERIC_READ : GENERIC_WRITE;
  const DWORD sharing = exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileA(argv[2], access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char byte;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1) {
  }
  CloseHandle(file);
  return 0;
}
