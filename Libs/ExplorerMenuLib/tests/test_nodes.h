// Menu nodes with scripted behaviour, and a recorder for the error boxes of invoke.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"
#include "Libs/ExplorerMenuLib/menu_invoke.h"

// Scripted menu node: the title, visibility and id are fixed at construction, while the public
// hooks and help text can be set afterwards. An empty hook is skipped. The counters are mutable
// because the overrides that raise them are const.
class TestNode final : public NVContextMenuCommandBase {
public:
  explicit TestNode(std::u16string title, bool visible = true, std::int32_t id = -1)
      : NVContextMenuCommandBase(id), title_(std::move(title)), visible_(visible) {}

  static std::shared_ptr<TestNode> make(std::u16string title, bool visible = true,
                                        std::int32_t id = -1) {
    return std::make_shared<TestNode>(std::move(title), visible, id);
  }

  // The hook runs only for its side effects; the stored title is returned whatever it does.
  std::u16string title(NVExplorerCommandContext &context) const override {
    if (on_title) on_title(context);
    return title_;
  }
  void invoke(NVExplorerCommandContext &context) const override {
    // Counted before the hook runs, so a hook that throws still leaves the call recorded.
    ++invoked;
    if (on_invoke) on_invoke(context);
  }
  std::u16string help_text(NVExplorerCommandContext &) const override { return help; }
  bool is_visible(NVExplorerCommandContext &context) const override {
    ++visibility_asked;
    // A set hook decides alone, and visible_ is then ignored.
    if (on_visible) return on_visible(context);
    return visible_;
  }

  std::function<void(NVExplorerCommandContext &)> on_title;
  std::function<void(NVExplorerCommandContext &)> on_invoke;
  std::function<bool(NVExplorerCommandContext &)> on_visible;
  std::u16string help;
  mutable int invoked = 0;
  mutable int visibility_asked = 0;

private:
  std::u16string title_;
  bool visible_;
};

// A context with a fixed item count and no paths; its classification finds nothing.
class FixedContext final : public NVExplorerCommandContext {
public:
  explicit FixedContext(std::size_t count = 0) : count_(count) {}
  // Stays empty whatever the count: FixedContext(3) reports three items and no paths.
  const std::vector<std::u16string> &paths() override { return paths_; }
  HWND owner_window() override { return nullptr; }
  std::size_t item_count() override { return count_; }
  bool is_background() override { return false; }

protected:
  SelectionKinds classify_selection() override { return {}; }

private:
  std::size_t count_;
  std::vector<std::u16string> paths_;
};

// Records the error boxes of invoke instead of showing them, while it lives.
class ReportedErrors {
public:
  struct Box {
    HWND owner;
    std::u16string text;
    std::u16string caption;
  };

  ReportedErrors() {
    // The list is shared by every instance, so a new recorder also empties what an earlier one
    // collected.
    boxes().clear();
    previous_ = set_invoke_error_reporter(&record);
  }
  // Puts back the reporter found at construction, so nested recorders must end in reverse order.
  ~ReportedErrors() { set_invoke_error_reporter(previous_); }

  const std::vector<Box> &all() const { return boxes(); }

private:
  // Static because record has no instance to write to.
  static std::vector<Box> &boxes() {
    static std::vector<Box> recorded;
    return recorded;
  }
  static void record(HWND owner, const std::u16string &text, const std::u16string &caption) {
    boxes().push_back({owner, text, caption});
  }

  InvokeErrorReporter previous_;
};
