// Checksum check against the clipboard.
#include "commands/clipboard_checksum.h"

#include "commands/pelorin_command.h"
#include "core/clipboard.h"
#include "core/item_part_checksum.h"
#include "core/items_set.h"
#include "core/text_conversion.h"

namespace {

// Tokens are runs of ASCII letters and digits; x and X end a token, so "0x"
// in front of a number leaves the number a token of its own.
bool is_token_char(char16_t c) {
  // Tested first because both letters also lie inside the ranges below.
  if (c == u'x' || c == u'X') return false;
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Also true for empty text, so the callers check emptiness or length themselves.
bool all_hex(std::u16string_view text) {
  for (const char16_t c : text)
    if (!is_ascii_hex_digit(c)) return false;
  return true;
}

// Works on its own copy. Folding A-Z is enough here, since both digests compared have already
// passed all_hex.
std::u16string ascii_lower(std::u16string text) {
  for (auto &c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// The checksum part when the comparison applies to this run, else null.
const ItemPartChecksum *single_checksum_part(const PelorinCommand &command, const NVItemsSet &items,
                                             const std::u16string &text) {
  const auto &parts = *command.file_parts();
  if (parts.size() != 1 || parts.front()->type() != ItemPartBase::Checksum) return nullptr;
  const auto *part = dynamic_cast<const ItemPartChecksum *>(parts.front().get());
  if (part == nullptr) return nullptr;
  // One digest can only stand for one file, so several selected items or a folder end the
  // comparison here.
  if (items.selected().size() != 1 || items.selected().front()->is_folder()) return nullptr;
  const int length = ItemPartChecksum::hex_length(part->checksum_type());
  // The command's text must be the digest and nothing else: a file name, a space or a line break
  // beside it changes the length or fails all_hex.
  if (text.empty() || static_cast<int>(text.size()) != length || !all_hex(text)) return nullptr;
  return part;
}

} // namespace

// Walks the clipboard text token by token and stops at the first token of the right length and
// digits, even if it differs from the computed digest; a later equal one is not looked at. For a
// 32-digit digest, "MD5: 0x" followed by 32 digits gives the tokens "MD5", "0" and the digits, and
// only the last fits.
std::optional<ClipboardChecksumMatch>
compare_checksum_with_text(const PelorinCommand &command, const NVItemsSet &items,
                           const std::u16string &text, const std::u16string &clipboard_text) {
  const ItemPartChecksum *part = single_checksum_part(command, items, text);
  if (part == nullptr || clipboard_text.empty()) return std::nullopt;
  const std::size_t length = text.size();
  std::size_t pos = 0;
  while (pos < clipboard_text.size()) {
    if (!is_token_char(clipboard_text[pos])) {
      ++pos;
      continue;
    }
    // The character at pos is a token character, so the inner loop moves on by at least one and
    // the outer loop ends.
    const std::size_t start = pos;
    while (pos < clipboard_text.size() && is_token_char(clipboard_text[pos]))
      ++pos;
    const std::u16string_view token(clipboard_text.data() + start, pos - start);
    // The whole token must have the length, so 32 digits inside a run of 64 are not taken for a
    // shorter digest.
    if (token.size() == length && all_hex(token)) {
      ClipboardChecksumMatch result;
      result.clipboard_digest = std::u16string(token);
      result.computed_digest = text;
      result.type_name = ItemPartChecksum::display_name(part->checksum_type());
      result.match = ascii_lower(result.clipboard_digest) == ascii_lower(text);
      return result;
    }
  }
  return std::nullopt;
}

std::optional<ClipboardChecksumMatch> compare_checksum_with_clipboard(const PelorinCommand &command,
                                                                      const NVItemsSet &items,
                                                                      const std::u16string &text) {
  // Checked before the clipboard is opened, so a run the comparison does not apply to leaves it
  // alone.
  if (single_checksum_part(command, items, text) == nullptr) return std::nullopt;
  std::u16string clipboard_text;
  {
    // The block ends the Clipboard object's life before the comparison starts.
    Clipboard clipboard;
    if (!clipboard.open()) return std::nullopt;
    clipboard_text = clipboard.get_text();
  }
  return compare_checksum_with_text(command, items, text, clipboard_text);
}
