// UTF-8 <-> UTF-16 conversion with our own codec, identical in both builds.
#include "core/text_conversion.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t replacement = u'\uFFFD';

std::size_t bounded_length(const char *text, std::size_t limit) {
  const void *nul = std::memchr(text, 0, limit);
  return nul ? static_cast<std::size_t>(static_cast<const char *>(nul) - text) : limit;
}

// Calls sink with each UTF-16 unit of the text. Callers run it twice, counting
// first, so that the result is allocated once at its final size.
template <typename Sink> void decode(std::string_view in, Sink &&sink) {
  const auto *p = reinterpret_cast<const unsigned char *>(in.data());
  const auto *end = p + in.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      sink(static_cast<char16_t>(lead));
      ++p;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F; // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
      sink(replacement); // lone continuation byte or a byte never used
      ++p;
      continue;
    }
    ++p;
    int taken = 1;
    bool ok = true;
    for (; taken < length; ++taken) {
      if (p >= end || *p < low || *p > high) {
        ok = false; // the maximal ill-formed subsequence ends before *p
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
      low = 0x80;
      high = 0xBF;
    }
    if (!ok) {
      sink(replacement);
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      sink(static_cast<char16_t>(0xD800 + (cp >> 10)));
      sink(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      sink(static_cast<char16_t>(cp));
    }
  }
}

// Calls sink with each UTF-8 byte of the text.
template <typename Sink> void encode(std::u16string_view in, Sink &&sink) {
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = replacement; // unpaired surrogate
    }
    if (cp < 0x80) {
      sink(static_cast<char>(cp));
    } else if (cp < 0x800) {
      sink(static_cast<char>(0xC0 | (cp >> 6)));
      sink(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      sink(static_cast<char>(0xE0 | (cp >> 12)));
      sink(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      sink(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      sink(static_cast<char>(0xF0 | (cp >> 18)));
      sink(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      sink(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      sink(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

std::vector<char16_t> decode_to_buffer(std::string_view utf8) {
  std::size_t length = 0;
  decode(utf8, [&](char16_t) { ++length; });
  std::vector<char16_t> buffer;
  buffer.reserve(length + 1);
  decode(utf8, [&](char16_t unit) { buffer.push_back(unit); });
  buffer.push_back(u'\0');
  return buffer;
}

} // namespace

std::u16string utf8_decode(std::string_view utf8) {
  std::size_t length = 0;
  decode(utf8, [&](char16_t) { ++length; });
  std::u16string out;
  out.reserve(length);
  decode(utf8, [&](char16_t unit) { out.push_back(unit); });
  return out;
}

namespace {

constexpr std::size_t ascii_block = 16;

bool is_ascii_block(const char16_t *units) {
  char16_t any = 0;
  for (std::size_t i = 0; i < ascii_block; ++i)
    any |= units[i];
  return any < 0x80;
}

// Calls ascii with each run of whole ASCII blocks and other with the text
// between them, never splitting a surrogate pair.
template <typename Ascii, typename Other>
void split_ascii_runs(std::u16string_view text, Ascii &&ascii, Other &&other) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    while (i + ascii_block <= n && is_ascii_block(text.data() + i))
      i += ascii_block;
    if (i > start) ascii(text.substr(start, i - start));
    if (i == n) break;
    const std::size_t rest = i;
    i = std::min(n, i + ascii_block);
    if (i < n && is_high_surrogate(text[i - 1])) ++i;
    other(text.substr(rest, i - rest));
  }
}

} // namespace

std::string utf8_encode(std::u16string_view text) {
  // Output texts run to megabytes, mostly ASCII. Text that is all ASCII is
  // found so four units at a time (the mask is the same in every 16-bit
  // lane, whatever the byte order), and copied in one more pass.
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    std::uint64_t units;
    std::memcpy(&units, text.data() + i, sizeof units);
    high |= units;
  }
  for (; i < text.size(); ++i)
    high |= text[i];
  if ((high & 0xFF80FF80FF80FF80u) == 0) {
    std::string out(text.size(), '\0');
    // Eight units to a store, which compilers turn into a few wide moves.
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
      char bytes[8];
      for (std::size_t k = 0; k < 8; ++k)
        bytes[k] = static_cast<char>(text[at + k]);
      std::memcpy(out.data() + at, bytes, sizeof bytes);
    }
    for (; at < text.size(); ++at)
      out[at] = static_cast<char>(text[at]);
    return out;
  }
  // Otherwise count the bytes, then write them in place, ASCII blocks whole.
  std::size_t length = 0;
  split_ascii_runs(
      text, [&](std::u16string_view run) { length += run.size(); },
      [&](std::u16string_view piece) { encode(piece, [&](char) { ++length; }); });
  std::string out(length, '\0');
  char *next = out.data();
  split_ascii_runs(
      text,
      [&](std::u16string_view run) {
        for (const char16_t unit : run)
          *next++ = static_cast<char>(unit);
      },
      [&](std::u16string_view piece) { encode(piece, [&](char byte) { *next++ = byte; }); });
  return out;
}

std::vector<char16_t> utf8_to_wchar_vector(const char *utf8) {
  if (!utf8) return {u'\0'};
  return decode_to_buffer(std::string_view(utf8));
}

std::vector<char16_t> utf8_to_wchar_vector(const char *utf8, std::size_t byte_limit) {
  if (!utf8 || byte_limit == 0) return {u'\0'};
  return decode_to_buffer(std::string_view(utf8, bounded_length(utf8, byte_limit)));
}

// Only a NUL byte decodes to U+0000, so decoding the bytes before the first
// NUL gives the text up to the first NUL, without a buffer in between.
std::u16string utf8_to_wstring(const char *utf8) {
  return utf8 ? utf8_decode(std::string_view(utf8)) : std::u16string();
}

std::u16string utf8_to_wstring(const std::string &utf8) {
  return utf8_to_wstring(utf8.c_str());
}

std::u16string utf8_to_wstring(const char *utf8, std::size_t byte_limit) {
  return utf8 ? utf8_decode(std::string_view(utf8, bounded_length(utf8, byte_limit)))
              : std::u16string();
}

std::string wstring_to_utf8(const std::u16string &text) {
  return utf8_encode(std::u16string_view(text.c_str()));
}

std::u16string wstring_or_empty(const char16_t *text) {
  return text ? std::u16string(text) : std::u16string();
}

std::u16string &append_utf8(std::u16string &text, const char *utf8) {
  if (utf8) text += utf8_to_wstring(utf8);
  return text;
}

std::u16string &append_utf8(std::u16string &text, const std::string &utf8) {
  text += utf8_to_wstring(utf8);
  return text;
}

bool starts_with(const std::u16string &text, const char16_t *prefix) {
  if (!prefix) return true;
  for (std::size_t i = 0; prefix[i] != u'\0'; ++i) {
    // text[size()] is the terminating NUL, so a shorter text fails there.
    if (i > text.size() || text[i] != prefix[i]) return false;
  }
  return true;
}

bool has_unpaired_surrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if ((unit & 0xF800) != 0xD800) continue;
    if (is_high_surrogate(unit) && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00)
      ++i;
    else
      return true;
  }
  return false;
}
