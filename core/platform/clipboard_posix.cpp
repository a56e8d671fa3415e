// Stand-in clipboard: the text lives in the process until a host plugs in
// the desktop's clipboard.
#include "core/platform/clipboard.h"

#include <mutex>

namespace platform {

namespace {

class ProcessClipboard final : public ClipboardBackend {
public:
  bool open() override { return true; }
  void close() override {}
  bool has_text() override {
    std::lock_guard<std::mutex> guard(lock_);
    return text_.has_value();
  }
  std::optional<std::u16string> get_text() override {
    std::lock_guard<std::mutex> guard(lock_);
    return text_;
  }
  bool set_text(const std::u16string &text) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (text.empty())
      text_.reset();
    else
      text_ = text;
    return true;
  }

private:
  std::mutex lock_;
  std::optional<std::u16string> text_;
};

} // namespace

ClipboardBackend &system_clipboard() {
  static ProcessClipboard clipboard;
  return clipboard;
}

} // namespace platform
