// The dialog that runs a stored text command behind a progress display.
#include "NorvalesExplorerMenu/scanning_dialog.h"

#include <functional>
#include <thread>
#include <utility>

#include "Libs/ExplorerMenuLib/com_object.h"
#include "NorvalesExplorerMenu/resource.h"
#include "commands/pelorin_command.h"
#include "core/items_set.h"

namespace {

constexpr UINT_PTR poll_timer = 1;
constexpr UINT poll_ms = 100;

// The run's worker counts as a live object of the module while it runs, so
// that File Explorer does not unload the module under a worker that outlived
// its dialog.
std::thread start_module_thread(std::function<void()> body) {
  module_lock();
  try {
    return std::thread([body = std::move(body)]() mutable {
      body();
      body = nullptr; // what the run held is freed by our code, so while still counted
      module_unlock();
    });
  } catch (...) {
    module_unlock();
    throw;
  }
}

} // namespace

PelorinScanningDialog::PelorinScanningDialog(HINSTANCE instance,
                                             std::shared_ptr<const PelorinCommand> command,
                                             std::shared_ptr<NVItemsSet> items, Clock clock)
    : instance_(instance), command_(std::move(command)), items_(std::move(items)),
      clock_(std::move(clock)) {}

PelorinScanningDialog::~PelorinScanningDialog() {
  stop_run();
}

void PelorinScanningDialog::stop_run() {
  if (runner_) runner_->abandon();
  runner_.reset();
}

std::uint64_t PelorinScanningDialog::now() const {
  return clock_ ? clock_() : GetTickCount64();
}

INT_PTR PelorinScanningDialog::show(HWND owner) {
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_SCANNING), owner,
                         &dialog_procedure<PelorinScanningDialog>, reinterpret_cast<LPARAM>(this));
}

void PelorinScanningDialog::on_text_generated(const std::u16string &text, std::int32_t) {
  text_ = text;
  done_.store(true);
  if (now() - start_ >= auto_close_ms)
    window_.post(WM_SCAN_COMPLETE);
  else
    window_.post(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
}

void PelorinScanningDialog::on_scanning_folder(const std::u16string &path) {
  progress_.set(path);
}

void PelorinScanningDialog::on_generation_failed(const std::u16string &error, std::int32_t) {
  {
    std::lock_guard lock(error_mutex_);
    error_ = error.empty() ? std::u16string(run_failed_text) : error;
  }
  // The dialog ends and its caller reports the error, rather than scanning on forever.
  window_.post(WM_SCAN_FAILED);
}

void PelorinScanningDialog::on_status(const std::u16string &text) {
  std::lock_guard lock(status_mutex_);
  status_ = text;
  status_changed_ = true;
}

void PelorinScanningDialog::start_run(HWND window) {
  stop_run();
  start_ = now();
  window_.attach(window);
  runner_ = std::make_unique<PelorinThread>(this, items_, &start_module_thread);
  runner_->start(std::make_shared<PelorinCommand>(*command_), 0);
  SetTimer(window, poll_timer, poll_ms, nullptr);
}

void PelorinScanningDialog::tick(HWND window) {
  const std::u16string path = progress_.take();
  if (!path.empty()) set_item_text(window, IDC_CURRENT_PATH, path);
  {
    std::lock_guard lock(status_mutex_);
    if (status_changed_) {
      set_item_text(window, IDC_SCAN_STATUS, status_);
      status_changed_ = false;
    }
  }
  if (!hint_shown_ && now() - start_ >= auto_close_ms) {
    hint_shown_ = true;
    set_item_text(window, IDC_SCAN_HINT,
                  u"When complete, press OK to copy the text to the clipboard.");
  }
}

void PelorinScanningDialog::complete(HWND window) {
  KillTimer(window, poll_timer);
  finished_ = true;
  set_item_text(window, IDC_SCAN_STATUS, u"Scan complete.");
  set_item_text(window, IDC_CURRENT_PATH, u"");
  set_item_text(window, IDC_SCAN_HINT, u"The text is ready. Press OK to copy to the clipboard.");
  ShowWindow(GetDlgItem(window, IDOK), SW_SHOW);
}

INT_PTR PelorinScanningDialog::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  (void)lparam;
  switch (message) {
  case WM_INITDIALOG:
    start_run(window);
    return TRUE;
  case WM_TIMER:
    if (wparam == poll_timer && !finished_) tick(window);
    return TRUE;
  case WM_SCAN_COMPLETE:
    complete(window);
    return TRUE;
  case WM_SCAN_FAILED:
    KillTimer(window, poll_timer);
    finished_ = true;
    EndDialog(window, run_failed);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wparam)) {
    case IDOK:
      // Enter while the run goes on does nothing.
      if (done_.load()) {
        KillTimer(window, poll_timer);
        EndDialog(window, IDOK);
      }
      return TRUE;
    case IDCANCEL:
      KillTimer(window, poll_timer);
      EndDialog(window, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  case WM_DESTROY:
    // The runner may still report; it must not post to a window that is gone.
    window_.detach();
    return FALSE;
  default:
    return FALSE;
  }
}
