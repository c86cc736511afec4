// A third Windows program for the console cases: it makes its console's screen
// buffer taller than the window, as a console that keeps a history has it,
// writes LINES lines of history so that the window stands well down in the
// buffer, starts the program it is given in that console and leaves the
// console to it, so that the program finds itself alone there. Asked by a
// file console.ask in the current folder, it looks at the console again and
// writes console.txt: the window's top and bottom row and the cursor's column
// and row, in the buffer's rows, then the window's rows as UTF-8 text. Wine's
// terminal console does not show rows by the window they stand in, so the
// test reads them here. It ends with the program's exit code.
//   tall_buffer.exe ROWS LINES PROGRAM.EXE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HANDLE console_output() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

std::string utf8_of(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// The console of the program as it stands now, written to console.txt.
void look_at_console(DWORD program) {
  if (!AttachConsole(program)) return;
  HANDLE out = console_output();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
    const SMALL_RECT& w = info.srWindow;
    std::string said = "window " + std::to_string(w.Top) + " " + std::to_string(w.Bottom) +
                       " cursor " + std::to_string(info.dwCursorPosition.X) + " " +
                       std::to_string(info.dwCursorPosition.Y) + "\n";
    const int columns = info.dwSize.X;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns));
    for (SHORT row = w.Top; row <= w.Bottom; ++row) {
      SMALL_RECT one{0, row, static_cast<SHORT>(columns - 1), row};
      ReadConsoleOutputW(out, cells.data(), COORD{static_cast<SHORT>(columns), 1}, COORD{0, 0},
                         &one);
      std::wstring text;
      for (const CHAR_INFO& cell : cells) text += cell.Char.UnicodeChar;
      said += utf8_of(text.substr(0, text.find_last_not_of(L' ') + 1)) + "\n";
    }
    if (FILE* file = std::fopen("console.tmp", "wb")) {
      std::fwrite(said.data(), 1, said.size(), file);
      std::fclose(file);
      MoveFileExA("console.tmp", "console.txt", MOVEFILE_REPLACE_EXISTING);
    }
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  FreeConsole();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HANDLE out = console_output();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return 3;
  const COORD size{info.dwSize.X, static_cast<SHORT>(std::atoi(argv[1]))};
  if (!SetConsoleScreenBufferSize(out, size)) return 4;
  for (int line = 1; line <= std::atoi(argv[2]); ++line) {
    const std::string text = "history " + std::to_string(line) + "\r\n";
    DWORD written = 0;
    WriteConsoleA(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  CloseHandle(out);
  std::string command = std::string("\"") + argv[3] + "\"";
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &child)) {
    return 5;
  }
  FreeConsole();
  while (WaitForSingleObject(child.hProcess, 50) == WAIT_TIMEOUT) {
    if (DeleteFileA("console.ask")) look_at_console(child.dwProcessId);
  }
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  return static_cast<int>(code);
}
