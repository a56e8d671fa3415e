// The console of a console program: its code pages, the mode of standard
// output, the system ANSI code page, and reading and watching its standard
// streams.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Holds the console's code pages for the length of a run: records the input
// and output code pages, sets the output code page to UTF-8 and puts standard
// output in binary mode (the program translates line ends itself). The
// destructor puts the recorded code pages back, so a run never leaves the
// user's console changed.
class ConsoleSession {
public:
  ConsoleSession();
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession &) = delete;
  ConsoleSession &operator=(const ConsoleSession &) = delete;

private:
  unsigned input_code_page_ = 0;
  unsigned output_code_page_ = 0;
};

// Sets the console's output code page to the system ANSI code page.
void set_console_output_ansi();

// Sets the console's input code page to UTF-8, so typed text arrives as UTF-8.
void set_console_input_utf8();

// The text of a path given to the program as bytes (a line of standard input,
// and in the stand-in an argument): UTF-8. The stand-in keeps each byte that is
// not UTF-8 as U+DC80 to U+DCFF, as its file names do, so that a Linux name
// that is not UTF-8 can still be named.
std::u16string path_text_from_bytes(std::string_view bytes);

// The console's output code page, 0 when the process has no console.
unsigned console_output_code_page();

// The system ANSI code page.
unsigned ansi_code_page();

// Whether a line feed of UTF-8 output goes out as CR LF on this platform.
bool text_output_uses_crlf();

// `text` in the system ANSI code page; characters the code page cannot hold
// become its default character.
std::string to_ansi_code_page(std::u16string_view text);

// What one read of standard input gave: bytes (none at the end of the input)
// or a failure with the system's reason.
struct InputRead {
  std::size_t bytes = 0;
  bool failed = false;
  std::string reason;
};
// Reads up to `size` bytes of standard input. An input that has nothing to
// give yet (a pipe opened non-blocking) is waited for, so that "nothing now"
// is never taken for the end.
InputRead read_standard_input(char *buffer, std::size_t size);

// Whether standard output is a pipe whose reading end is gone, asked without
// writing to it; false for any other kind of output and where the system
// cannot tell.
bool standard_output_closed();

// A file in the system's temporary folder that goes away when it is closed
// or the process ends, opened for writing and reading back (binary, without
// buffering); null when none can be made.
std::FILE *open_scratch_file();

} // namespace platform
