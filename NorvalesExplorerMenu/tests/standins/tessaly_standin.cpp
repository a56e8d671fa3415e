// Stands in for the multi-rename library in the extension's tests: its one
// export appends a record of its arguments to the file named by
// PELORIN_TESSALY_RECORD, one line per call: the owner window as a number, the
// count, then each path, separated by tabs, in UTF-8.
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

std::string utf8(const wchar_t *text) {
  if (text == nullptr || *text == L'\0') return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

} // namespace

extern "C" __declspec(dllexport) void run_multirename(HWND owner, std::int32_t count,
                                                      const wchar_t *const *paths) {
  std::string line =
      std::to_string(reinterpret_cast<std::uintptr_t>(owner)) + "\t" + std::to_string(count);
  for (std::int32_t i = 0; i < count; ++i)
    line += "\t" + utf8(paths[i]);
  line += "\n";
  wchar_t record[4096] = {};
  const DWORD length = GetEnvironmentVariableW(L"PELORIN_TESSALY_RECORD", record, 4096);
  if (length == 0 || length >= 4096) return;
  HANDLE file =
      CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}
