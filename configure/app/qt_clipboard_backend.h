// The desktop's clipboard for the core's Clipboard guard, through QClipboard,
// so that the text OK copies reaches other programs.
#pragma once

#include "core/platform/clipboard.h"

// Plug in with platform::set_clipboard_backend; use on the GUI thread only.
class QtClipboardBackend final : public platform::ClipboardBackend {
public:
  bool open() override;
  void close() override;
  bool has_text() override;
  std::optional<std::u16string> get_text() override;
  bool set_text(const std::u16string &text) override;
};

// Installs the backend for the life of the object; the destructor puts the
// build's own clipboard back.
class ScopedQtClipboard {
public:
  ScopedQtClipboard();
  ~ScopedQtClipboard();
  ScopedQtClipboard(const ScopedQtClipboard &) = delete;
  ScopedQtClipboard &operator=(const ScopedQtClipboard &) = delete;

private:
  QtClipboardBackend backend_;
};
