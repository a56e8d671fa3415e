// The system clipboard's Unicode text, behind a replaceable backend. The
// windows build talks to the Win32 clipboard; the native build keeps the text
// in the process until a host (such as a Qt window) plugs in its own.
#pragma once

#include <optional>
#include <string>

namespace platform {

class ClipboardBackend {
public:
  virtual ~ClipboardBackend() = default;
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool has_text() = 0;
  // The text on the clipboard (up to its first NUL); nothing when there is no
  // text. Called only while open.
  virtual std::optional<std::u16string> get_text() = 0;
  // Replaces the clipboard's contents: an empty text empties it. On false the
  // clipboard is as it was. Called only while open.
  virtual bool set_text(const std::u16string &text) = 0;
};

// The build's own clipboard: Win32, or the in-process stand-in.
ClipboardBackend &system_clipboard();

// The backend every Clipboard guard uses: the system clipboard unless a host
// replaced it (null restores the system clipboard).
ClipboardBackend &clipboard_backend();
void set_clipboard_backend(ClipboardBackend *backend);

} // namespace platform
