// The dialog that runs a stored text command behind a progress display.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <windows.h>

#include "NorvalesExplorerMenu/dialog_support.h"
#include "NorvalesExplorerMenu/scan_progress.h"
#include "commands/pelorin_thread.h"

class NVItemsSet;
class PelorinCommand;

// Posted by the runner when the text arrives after the dialog has shown its hint.
inline constexpr UINT WM_SCAN_COMPLETE = WM_APP + 1;
// Posted by the runner when the run ended with an error instead of a text.
inline constexpr UINT WM_SCAN_FAILED = WM_APP + 2;

class PelorinScanningDialog : public PelorinWatcher {
public:
  using Clock = std::function<std::uint64_t()>;

  // Result of show() when the run failed: the error is in error_text().
  static constexpr INT_PTR run_failed = IDABORT;
  // The text a failed run shows when the run gave no reason.
  static constexpr const char16_t *run_failed_text = u"An error occurred running the command.";
  // A run that takes longer than this waits for OK instead of closing by itself.
  static constexpr std::uint64_t auto_close_ms = 5000;

  PelorinScanningDialog(HINSTANCE instance, std::shared_ptr<const PelorinCommand> command,
                        std::shared_ptr<NVItemsSet> items, Clock clock = {});
  PelorinScanningDialog(const PelorinScanningDialog &) = delete;
  PelorinScanningDialog &operator=(const PelorinScanningDialog &) = delete;
  // Lets the run go without waiting for it (a run stuck on an unreachable
  // share must not hold File Explorer's window): it reaches nothing of this
  // object any more, ends on its own and keeps the module loaded until then.
  // Virtual: the tests derive from the dialog.
  virtual ~PelorinScanningDialog();

  // IDOK when the text is ready and accepted, IDCANCEL when cancelled,
  // run_failed when the run ended without a text.
  INT_PTR show(HWND owner);

  const std::u16string &text() const { return text_; }
  // Read after show() returned run_failed.
  const std::u16string &error_text() const { return error_; }

  void on_text_generated(const std::u16string &text, std::int32_t request) override;
  void on_scanning_folder(const std::u16string &path) override;
  void on_status(const std::u16string &text) override;
  void on_generation_failed(const std::u16string &error, std::int32_t request) override;

  // The dialog's messages, reached through dialog_procedure.
  INT_PTR handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
  // Lets the run go; afterwards no callback is under way or comes. A subclass
  // that overrides a callback calls it first thing in its destructor.
  void stop_run();

private:
  void start_run(HWND window);
  void tick(HWND window);
  void complete(HWND window);
  std::uint64_t now() const;

  HINSTANCE instance_;
  std::shared_ptr<const PelorinCommand> command_;
  std::shared_ptr<NVItemsSet> items_;
  Clock clock_;
  PostTarget window_;
  std::u16string text_;
  std::u16string error_;
  ScanProgress progress_;
  std::mutex status_mutex_;
  std::u16string status_;
  bool status_changed_ = false;
  std::uint64_t start_ = 0;
  bool hint_shown_ = false;
  bool finished_ = false;
  std::mutex error_mutex_;
  std::atomic<bool> done_{false};
  // Abandoned before any other member goes, so that no callback is under way
  // once they do.
  std::unique_ptr<PelorinThread> runner_;
};
