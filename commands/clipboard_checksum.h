// Compares a computed checksum with a checksum of the same kind found on the clipboard.
#pragma once

#include <optional>
#include <string>

class NVItemsSet;
class PelorinCommand;

struct ClipboardChecksumMatch {
  // The token as found on the clipboard, its letter case kept.
  std::u16string clipboard_digest;
  // The command's text.
  std::u16string computed_digest;
  // "MD5", "SHA-256", ...; empty for a type outside the table.
  std::u16string type_name;
  // Equal when A-Z are folded to a-z.
  bool match = false;
};

// A comparison applies when the command's only file part is a checksum, the
// set holds one selected file and the text is a bare hexadecimal digest of
// the type's length; then the first clipboard token of that length made of
// hexadecimal digits is compared with it. Empty otherwise.
std::optional<ClipboardChecksumMatch> compare_checksum_with_clipboard(const PelorinCommand &command,
                                                                      const NVItemsSet &items,
                                                                      const std::u16string &text);

// The comparison against a given clipboard text (what the function above
// reads from the clipboard).
std::optional<ClipboardChecksumMatch>
compare_checksum_with_text(const PelorinCommand &command, const NVItemsSet &items,
                           const std::u16string &text, const std::u16string &clipboard_text);
