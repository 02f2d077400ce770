// console_probe: what the tests of intro.exe under wine ask of Windows from outside the program.
//   console_probe mode FILE            writes the console's input mode and whether its cursor is
//                                      shown to FILE, one line
//   console_probe close NAME           closes the console of the running program NAME.exe as
//                                      Windows does when its window's close button is pressed
//   console_probe detached OUT EXE     runs EXE with no console at all, its standard output and
//                                      error into the file OUT, and waits for it
// Windows closes a console by running the console's control routine in each process attached to
// it, on a thread of its own, with CTRL_CLOSE_EVENT; once the handlers return, or 5 s later at the
// most, it ends the process with STATUS_CONTROL_C_EXIT. Wine's console does not (its close ends
// the process with 0, no handler called), so this does it: the routine (kernelbase's CtrlRoutine)
// run by a thread made in the program, then, after the 5 s, the program ended as Windows would.
// `close` and `detached` print the program's exit code ("exit 255") and how long it took.
#include <windows.h>
// After windows.h, which it builds on.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD kCloseGraceMs = 5000;
constexpr DWORD kEndingMs = 1000;
constexpr DWORD kStatusControlCExit = 0xC000013A;

int Usage() {
  std::fputs("usage: console_probe mode FILE | close NAME | detached OUT EXE\n", stderr);
  return 2;
}

int WriteMode(const wchar_t* file_name) {
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleMode(input, &mode) || !GetConsoleCursorInfo(output, &cursor)) {
    std::fputs("console_probe: no console to read\n", stderr);
    return 1;
  }
  FILE* file = _wfopen(file_name, L"w");
  if (file == nullptr) return 1;
  std::fprintf(file, "input mode 0x%lx, cursor %s\n", mode, cursor.bVisible ? "shown" : "hidden");
  return std::fclose(file) == 0 ? 0 : 1;
}

// The newest process of that executable name.
DWORD FindProcess(const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

int PrintExit(HANDLE process, ULONGLONG started_ms) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  std::printf("exit %lu after %llu ms\n", code, GetTickCount64() - started_ms);
  return 0;
}

int CloseConsole(const wchar_t* name) {
  const DWORD id = FindProcess(name);
  const HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (id == 0 || process == nullptr || routine == nullptr) {
    std::fwprintf(stderr, L"console_probe: no process %ls to close\n", name);
    return 1;
  }
  // Kernelbase lies at the same address in every process of the session.
  const ULONGLONG started_ms = GetTickCount64();
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                           reinterpret_cast<void*>(CTRL_CLOSE_EVENT), 0, nullptr);
  if (thread == nullptr) {
    std::fputs("console_probe: the control routine did not start\n", stderr);
    return 1;
  }
  // Windows ends the process once the routine returns, or at the end of the grace: the program's
  // own end within that time wins. The routine's thread also ends when the program ends itself,
  // which then ends in an instant.
  const HANDLE waits[] = {process, thread};
  const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, kCloseGraceMs);
  if (waited != WAIT_OBJECT_0 &&
      (waited != WAIT_OBJECT_0 + 1 || WaitForSingleObject(process, kEndingMs) != WAIT_OBJECT_0)) {
    TerminateProcess(process, kStatusControlCExit);
    WaitForSingleObject(process, INFINITE);
  }
  return PrintExit(process, started_ms);
}

int RunDetached(const wchar_t* out_name, wchar_t* command_line) {
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  const HANDLE out = CreateFileW(out_name, GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION started{};
  const ULONGLONG started_ms = GetTickCount64();
  if (!CreateProcessW(nullptr, command_line, nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &started)) {
    std::fputs("console_probe: the program did not start\n", stderr);
    return 1;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  return PrintExit(started.hProcess, started_ms);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"mode") == 0) return WriteMode(argv[2]);
  if (argc == 3 && std::wcscmp(argv[1], L"close") == 0) return CloseConsole(argv[2]);
  if (argc == 4 && std::wcscmp(argv[1], L"detached") == 0) return RunDetached(argv[2], argv[3]);
  return Usage();
}
