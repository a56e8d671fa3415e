// The Win32 clipboard. A write prepares its block before it empties the
// clipboard, so a failure leaves the user's clipboard as it was.
#include "core/platform/clipboard.h"

#include <windows.h>

#include <cstring>
#include <limits>

namespace platform {

namespace {

// Keeps a block locked for the scope.
class GlobalLockGuard {
public:
  explicit GlobalLockGuard(HGLOBAL block) : block_(block), data_(GlobalLock(block)) {}
  ~GlobalLockGuard() {
    if (data_) GlobalUnlock(block_);
  }
  GlobalLockGuard(const GlobalLockGuard &) = delete;
  GlobalLockGuard &operator=(const GlobalLockGuard &) = delete;
  void *data() const { return data_; }

private:
  HGLOBAL block_;
  void *data_;
};

class Win32Clipboard final : public ClipboardBackend {
public:
  bool open() override { return OpenClipboard(nullptr) != 0; }
  void close() override { CloseClipboard(); }
  bool has_text() override { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

  std::optional<std::u16string> get_text() override {
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (!block) return std::nullopt;
    GlobalLockGuard lock(block);
    if (!lock.data()) return std::nullopt;
    // Another program may have put text there without a terminating NUL; the
    // block's size bounds the read.
    const std::size_t units = GlobalSize(block) / sizeof(char16_t);
    const auto *text = static_cast<const char16_t *>(lock.data());
    std::size_t length = 0;
    while (length < units && text[length] != u'\0')
      ++length;
    return std::u16string(text, length);
  }

  bool set_text(const std::u16string &text) override {
    if (text.empty()) return EmptyClipboard() != 0;
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      return false;
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    {
      GlobalLockGuard lock(block);
      if (!lock.data()) {
        GlobalFree(block);
        return false;
      }
      std::memcpy(lock.data(), text.c_str(), bytes);
    }
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, block)) {
      GlobalFree(block);
      return false;
    }
    return true; // the system owns the block now
  }
};

} // namespace

ClipboardBackend &system_clipboard() {
  static Win32Clipboard clipboard;
  return clipboard;
}

} // namespace platform
