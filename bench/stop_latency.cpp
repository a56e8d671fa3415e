// How soon a run over a large file stops when it is told to, on the runner
// thread that the window's live preview and the extension's scanning dialog
// run their commands on: stop-latency [GIB [FOLDER]]
// A sparse file of GIB GiB (20 by default) in FOLDER (the system's temporary
// folder by default) is hashed by an MD5 command; once hashing is under way
// (half a second after the file is reported), the runner is
//   switch: given another command, as the preview is when the user picks
//           another command: until that command's text arrives;
//   end:    destroyed, as the window's preview is when the window closes
//           after Cancel: until the destructor returns;
//   cancel: let go without waiting, as the scanning dialog does on Cancel:
//           until the worker has ended (it lets go of the selection).
// Prints one line per step with its milliseconds. Goal: each well under a
// second (the block being hashed, not the file).
//   cmake --build build/native --target stop_latency_bench
//   build/native/bin/stop_latency_bench
// and in the windows build, under Wine:
//   scripts/wine-run build/windows/bin/stop_latency_bench.exe
#include "commands/pelorin_command.h"
#include "commands/pelorin_thread.h"
#include "core/item_part_checksum.h"
#include "core/item_part_text.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Watcher : public PelorinWatcher {
public:
  void on_text_generated(const std::u16string &, std::int32_t request) override {
    std::lock_guard<std::mutex> guard(lock_);
    delivered_ = request;
    changed_.notify_all();
  }
  void on_scanning_folder(const std::u16string &) override {
    std::lock_guard<std::mutex> guard(lock_);
    hashing_ = true;
    changed_.notify_all();
  }
  void wait_for_hashing() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return hashing_; });
    hashing_ = false;
  }
  void wait_for_text(std::int32_t request) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return delivered_ == request; });
  }

private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool hashing_ = false;
  std::int32_t delivered_ = 0;
};

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
  const std::uintmax_t gib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20;
  const fs::path folder =
      (argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path()) / "pelorin-stop-latency";
  fs::create_directories(folder);
  const fs::path file = folder / "large.bin";
  std::ofstream(file, std::ios::binary).close();
  test_support::set_file_size(file, gib << 30);

  auto items = std::make_shared<NVItemsSet>(test_support::windows_path(fs::absolute(file)));
  auto hashing = std::make_shared<PelorinCommand>(u"MD5");
  auto checksum = std::make_shared<ItemPartChecksum>();
  checksum->set_checksum_type(ChecksumType::MD5);
  hashing->file_parts()->push_back(checksum);
  auto names = std::make_shared<PelorinCommand>(u"Text");
  names->file_parts()->push_back(std::make_shared<ItemPartText>());

  const auto under_way = [&](PelorinThread &thread, Watcher &watcher, std::int32_t request) {
    thread.start(hashing, request);
    watcher.wait_for_hashing();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  };
  std::printf("stop latency over a sparse file of %llu GiB:\n",
              static_cast<unsigned long long>(gib));
  {
    Watcher watcher;
    PelorinThread thread(&watcher, items);
    under_way(thread, watcher, 1);
    const auto start = Clock::now();
    thread.start(names, 2);
    watcher.wait_for_text(2);
    std::printf("  switch: %.1f ms\n", milliseconds_since(start));
    std::fflush(stdout);
  }
  {
    Watcher watcher;
    auto thread = std::make_unique<PelorinThread>(&watcher, items);
    under_way(*thread, watcher, 3);
    const auto start = Clock::now();
    thread.reset();
    std::printf("  end:    %.1f ms\n", milliseconds_since(start));
    std::fflush(stdout);
  }
  {
    Watcher watcher;
    auto thread = std::make_unique<PelorinThread>(&watcher, items);
    under_way(*thread, watcher, 4);
    const std::weak_ptr<NVItemsSet> watched = items;
    items.reset();
    const auto start = Clock::now();
    thread->abandon();
    thread.reset();
    while (!watched.expired())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::printf("  cancel: %.1f ms\n", milliseconds_since(start));
  }
  fs::remove_all(folder);
  return 0;
}
