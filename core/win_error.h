// The exception raised right after a failed Windows call, and two helpers
// that turn a file time into local calendar time.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "core/date_time_text.h"

// what() is UTF-8: the call's name, "() failed with error ", the code and,
// when the system has a text for the code, ": " and that text without its
// trailing line break.
class WinLastErrorException : public std::exception {
public:
  // Reads the thread's last-error code; build it before anything else can
  // change that code.
  explicit WinLastErrorException(const char *call_name);
  // With a code the caller already holds (such as a returned status).
  WinLastErrorException(const char *call_name, std::uint32_t code);

  const char *what() const noexcept override { return message_.c_str(); }
  std::uint32_t code() const noexcept { return code_; }

  // Decimal for codes 0 to 2147483647; "0x" and 8 lower-case hexadecimal
  // digits when the top bit is set (HRESULT values).
  static std::string format_error_code(std::uint32_t code);

private:
  std::uint32_t code_;
  std::string message_;
};

// File time (100 ns units since 1601 UTC) to local time in the active time
// zone; false when it cannot be converted.
bool filetime_to_local_systemtime(std::uint64_t file_time, SystemTime &local);

// The local time formatted with the C runtime's strftime (C locale names);
// empty when the time cannot be converted, lies before 1900, the format holds
// a conversion outside C89's, or the text needs 100 bytes or more.
std::u16string format_local_time(std::uint64_t file_time, const char *format);
