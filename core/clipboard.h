// Plain Unicode text on the system clipboard, through one scope-bound guard.
#pragma once

#include <string>

// Open the guard, read or write, then close it (or let the scope end). The
// guard reports failure by its results and raises nothing. It lives in one
// scope on one thread; the clipboard is shared by the whole desktop, so hold
// it open only for the few calls needed.
class Clipboard {
public:
  Clipboard() = default;
  ~Clipboard();
  Clipboard(const Clipboard &) = delete;
  Clipboard &operator=(const Clipboard &) = delete;

  // True when the clipboard is open for this guard; a second call does
  // nothing, a failed open is not retried.
  bool open();
  void close();
  bool is_open() const { return opened_; }

  // Whether the clipboard offers Unicode text; callable open or not.
  bool has_text() const;
  // The text up to its first NUL, never past the clipboard's block; empty when
  // the guard is not open or there is no text.
  std::u16string get_text() const;
  // Replaces the clipboard's contents by the text. An empty text empties the
  // clipboard. A text that cannot be stored whole (one that holds a NUL, where
  // the clipboard's text ends) leaves the clipboard as it was and gives
  // false, as does a guard that is not open.
  bool set_text(const std::u16string &text);

private:
  bool opened_ = false;
};
