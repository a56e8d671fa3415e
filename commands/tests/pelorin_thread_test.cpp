// Runner thread: the latest request wins, cancels, destruction mid-run and failures.
#include "commands/pelorin_thread.h"

#include "core/item_part_checksum.h"
#include "core/item_part_property.h"
#include "core/item_part_text.h"
#include "core/items_set.h"
#include "core/shell_property.h"
#include "core/tests/test_support.h"
#include "run_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <objbase.h>
#endif

namespace {

using namespace std::chrono_literals;

// Long enough never to be reached by a working run; only stops a broken test from hanging.
constexpr auto safety_timeout = 60s;
// A worker that has not reached a part by then never will.
constexpr auto entry_timeout = 10s;

// One delivery as the watcher saw it. text holds the generated text, or the error message when
// failed is true, so check failed before taking it for output.
struct Result {
  std::u16string text;
  std::int32_t request;
  bool failed;
};

// Successes and failures go into one list in order of arrival, so a test can check the order
// across both kinds. Callbacks may come from the worker while the test reads, hence the mutex.
// statuses is read without it, so read it after wait_for has seen the run's result.
class RecordingWatcher : public PelorinWatcher {
public:
  void on_text_generated(const std::u16string &text, std::int32_t request) override {
    add({text, request, false});
  }
  void on_generation_failed(const std::u16string &error, std::int32_t request) override {
    add({error, request, true});
  }
  void on_status(const std::u16string &text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses.push_back(text);
  }
  void on_scanning_folder(const std::u16string &) override { ++reports; }

  // Waits until `count` results arrived.
  std::vector<Result> wait_for(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so results that came earlier count too. After a
    // timeout the shorter list is returned, which is why callers assert the size first. The count
    // is the total since the watcher was made: the second request of a test waits for 2.
    changed_.wait_for(lock, safety_timeout, [&] { return results_.size() >= count; });
    return results_;
  }
  std::vector<Result> results() {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
  }
  std::vector<std::u16string> statuses;
  std::atomic<int> reports{0};

private:
  void add(Result result) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.push_back(std::move(result));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Result> results_;
};

// A gate that a part waits at until the run is stopped or the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;

  // Whether the run reached the gate; call it as ASSERT_TRUE(gate.wait_until_entered()).
  [[nodiscard]] bool wait_until_entered() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, entry_timeout, [&] { return entered; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
};

std::shared_ptr<PelorinCommand> text_command(const char16_t *text) {
  auto command = std::make_shared<PelorinCommand>(u"Text");
  auto part = std::make_shared<ItemPartText>();
  part->set_text(text);
  command->file_parts()->push_back(part);
  return command;
}

// Writes its text, then holds the run until it is stopped or the gate opens.
std::shared_ptr<PelorinCommand> blocking_command(Gate &gate, const char16_t *text) {
  auto command = text_command(text);
  // The function holds the gate by reference, and CallbackPart::clone copies the function, so a
  // cloned part still waits at the same gate. The gate must therefore outlive the run: tests
  // declare it before the thread.
  command->file_parts()->push_back(std::make_shared<CallbackPart>([&gate](GenerateContext &context,
                                                                          NVItemBase &) {
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.entered = true;
    gate.changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + safety_timeout;
    // An abort does not notify gate.changed, so the loop wakes each millisecond to ask the runner.
    // wait_for gives up the mutex meanwhile, which lets wait_until_entered and release get in.
    while (!gate.open && !context.runner->aborted() && std::chrono::steady_clock::now() < deadline)
      gate.changed.wait_for(lock, 1ms);
  }));
  return command;
}

std::shared_ptr<PelorinCommand> failing_command() {
  // The text part runs before the throwing one, so "never" would show up if partial output of a
  // failed run were delivered.
  auto command = text_command(u"never");
  command->file_parts()->push_back(std::make_shared<CallbackPart>(
      [](GenerateContext &, NVItemBase &) { throw std::runtime_error("part failed"); }));
  return command;
}

class PelorinThreadTest : public ::testing::Test {
protected:
  test_support::TempFolder temp;
  // The default item is a.txt holding the three bytes "abc". The checksum and name tests depend on
  // both, so a change here changes their expected texts.
  std::shared_ptr<NVItemsSet> items =
      std::make_shared<NVItemsSet>(test_support::windows_path(temp.write_file(u"a.txt", "abc")));
  RecordingWatcher watcher;
};

TEST_F(PelorinThreadTest, OneRequestDeliversItsText) {
  PelorinThread thread(&watcher, items);
  EXPECT_TRUE(thread.aborted()) << "idle";
  thread.start(text_command(u"hello"), 7);
  const auto results = watcher.wait_for(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].text, u"hello");
  EXPECT_EQ(results[0].request, 7);
  EXPECT_FALSE(results[0].failed);
}

// Request 1 is held at its gate, request 2 stops it, and request 3 replaces request 2 whether that
// one is still waiting or already holding at second_gate. One result with number 3 must remain.
TEST_F(PelorinThreadTest, ThreeQuickRequestsDeliverOnlyTheThird) {
  Gate gate;
  // The second run holds too: on a busy machine it could otherwise end, and
  // rightly deliver, before the third request comes.
  Gate second_gate;
  PelorinThread thread(&watcher, items);
  thread.start(blocking_command(gate, u"first"), 1);
  ASSERT_TRUE(gate.wait_until_entered());
  EXPECT_TRUE(thread.is_running());
  thread.start(blocking_command(second_gate, u"second"), 2);
  EXPECT_TRUE(thread.aborted()) << "a newer request stops the run under way";
  thread.start(text_command(u"third"), 3);
  const auto results = watcher.wait_for(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].text, u"third");
  EXPECT_EQ(results[0].request, 3);
  // A fourth request after the worker went idle starts a new one.
  thread.start(text_command(u"fourth"), 4);
  ASSERT_EQ(watcher.wait_for(2).size(), 2u);
  EXPECT_EQ(watcher.results()[1].text, u"fourth");
}

TEST_F(PelorinThreadTest, AnEmptyRequestCancels) {
  Gate gate;
  {
    // The inner scope destroys the thread before the results are read, so a delivery during
    // destruction would be caught as well.
    PelorinThread thread(&watcher, items);
    thread.start(blocking_command(gate, u"first"), 1);
    ASSERT_TRUE(gate.wait_until_entered());
    thread.start(nullptr, 2);
    thread.start(nullptr, 3); // from Restart or Idle: nothing to run either way
  }
  EXPECT_TRUE(watcher.results().empty());
}

// The gate stays shut, so destruction itself has to make aborted() true; otherwise the part would
// hold until safety_timeout.
TEST_F(PelorinThreadTest, DestroyingMidRunDeliversNothing) {
  Gate gate;
  {
    PelorinThread thread(&watcher, items);
    thread.start(blocking_command(gate, u"first"), 1);
    ASSERT_TRUE(gate.wait_until_entered());
  }
  EXPECT_TRUE(watcher.results().empty());
}

TEST_F(PelorinThreadTest, AFailingRunIsReportedAndTheNextRuns) {
  PelorinThread thread(&watcher, items);
  thread.start(failing_command(), 1);
  // Waiting here matters: a second request sent at once could replace the first before its failure
  // was delivered.
  ASSERT_EQ(watcher.wait_for(1).size(), 1u);
  thread.start(text_command(u"good"), 2);
  const auto results = watcher.wait_for(2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].failed);
  EXPECT_EQ(results[0].text, u"part failed");
  EXPECT_EQ(results[0].request, 1);
  EXPECT_FALSE(results[1].failed);
  EXPECT_EQ(results[1].text, u"good");
}

TEST_F(PelorinThreadTest, AThreadThatCannotStartIsReported) {
  int starts = 0;
  // The third argument makes the worker's std::thread. This one throws on its first call, as
  // std::thread does when the system has no thread to give, and works from the second call on.
  PelorinThread thread(&watcher, items, [&](std::function<void()> body) {
    if (++starts == 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  });
  thread.start(text_command(u"lost"), 1);
  // Read without waiting: no worker exists, so start() must have reported the failure before it
  // returned.
  auto results = watcher.results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].failed);
  EXPECT_EQ(results[0].request, 1);
  EXPECT_FALSE(thread.is_running());
  thread.start(text_command(u"next"), 2);
  results = watcher.wait_for(2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].text, u"next");
}

TEST_F(PelorinThreadTest, EditsAfterStartNeverReachTheRun) {
  Gate gate;
  PelorinThread thread(&watcher, items);
  auto command = blocking_command(gate, u"original");
  thread.start(command, 1);
  ASSERT_TRUE(gate.wait_until_entered());
  // The cast holds because text_command puts the ItemPartText first and blocking_command appends
  // behind it. The run is still held at the gate while the text changes.
  static_cast<ItemPartText &>(*command->file_parts()->front()).set_text(u"edited");
  gate.release();
  const auto results = watcher.wait_for(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].text, u"original");
}

TEST_F(PelorinThreadTest, ProgressReachesTheWatcher) {
  PelorinThread thread(&watcher, items);
  auto command = text_command(u"");
  auto checksum = std::make_shared<ItemPartChecksum>();
  command->file_parts()->push_back(checksum);
  thread.start(command, 1);
  const auto results = watcher.wait_for(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].text, u"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(watcher.statuses, (std::vector<std::u16string>{u"Computing checksums..."}));
}

// Waits until the condition holds; false after the time.
template <class Condition> bool eventually(Condition condition, std::chrono::seconds timeout) {
  // Polls because an expiring weak_ptr signals nobody. The condition is tested before the clock,
  // so one that already holds succeeds even with a zero timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST_F(PelorinThreadTest, AbandonReturnsWhileTheWorkerIsStuckInAListing) {
  test_support::StuckListing listing; // outlives the worker: the test waits for its end
  temp.make_folder(u"share");
  auto set = std::make_shared<NVItemsSet>(temp.windows_path(u"share"));
  // The set is moved into the thread below. From then on the test holds just this weak pointer,
  // and its expiry shows that the worker has let go.
  const std::weak_ptr<NVItemsSet> kept = set;
  auto command = text_command(u"x");
  command->set_add_files_from_folders(true);
  auto thread = std::make_unique<PelorinThread>(&watcher, std::move(set));
  thread->start(command, 1);
  ASSERT_TRUE(listing.wait_until_entered(entry_timeout));
  const int reports = watcher.reports.load();

  // abandon() gives up the worker without waiting, so reset() can return while the listing is
  // still stuck. The check that follows proves it: returned() is still false.
  thread->abandon();
  thread.reset();
  EXPECT_FALSE(listing.returned()) << "the owner waited for the stuck listing";
  EXPECT_FALSE(kept.expired()) << "the worker still needs the items";

  listing.release();
  // The worker ends on its own and frees what it held, reporting to nobody.
  EXPECT_TRUE(eventually([&] { return kept.expired(); }, safety_timeout / 6));
  EXPECT_TRUE(watcher.results().empty());
  EXPECT_EQ(watcher.reports.load(), reports);
}

TEST_F(PelorinThreadTest, AbandonedThreadIgnoresLaterRequests) {
  PelorinThread thread(&watcher, items);
  thread.abandon();
  thread.start(text_command(u"late"), 1);
  EXPECT_FALSE(thread.is_running());
  EXPECT_TRUE(thread.aborted());
  EXPECT_TRUE(watcher.results().empty());
}

// Whether the calling thread is in a COM apartment of its own, not merely
// leaning on the process's implicit multithreaded one. Natively nothing
// needs COM.
bool thread_has_own_com_apartment() {
#ifdef _WIN32
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  // The call fails on a thread with no apartment at all. It succeeds with the implicit qualifier
  // when another thread's multithreaded apartment merely covers this one, so both must be checked.
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) &&
         qualifier != APTTYPEQUALIFIER_IMPLICIT_MTA;
#else
  return true;
#endif
}

// Serves one property and notes whether each reading thread could use COM.
class ApartmentCheckingBackend : public ShellPropertyBackend {
public:
  std::vector<std::u16string> list_names(const std::u16string &) override { return {}; }
  void load(const std::u16string &, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    note();
    for (const auto &name : names)
      if (name == u"Test.Value") texts[name] = u"value";
  }
  std::u16string display_name(const std::u16string &) override { return {}; }
  std::uint16_t var_type(const std::u16string &) override { return 0; }
  bool read_value(const std::u16string &, const std::u16string &, PropertyValue &) override {
    note();
    return false;
  }
  std::atomic<int> reads{0};
  std::atomic<int> reads_without_com{0};

private:
  void note() {
    ++reads;
    if (!thread_has_own_com_apartment()) ++reads_without_com;
  }
};

TEST_F(PelorinThreadTest, APropertyPartReadsInsideTheWorkersOwnComApartment) {
  ApartmentCheckingBackend backend;
  // Clears the process-wide backend even when an ASSERT leaves the test early. It is declared
  // after backend, so the pointer is reset before the object it points to is gone.
  struct Installed {
    explicit Installed(ShellPropertyBackend &backend) { set_shell_property_backend(&backend); }
    ~Installed() { set_shell_property_backend(nullptr); }
  } installed(backend);
  auto command = std::make_shared<PelorinCommand>(u"Property");
  command->file_parts()->push_back(std::make_shared<ItemPartProperty>(u"Test.Value"));
  {
    PelorinThread thread(&watcher, items);
    thread.start(command, 1);
    const auto results = watcher.wait_for(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].text, u"value");
  }
  // The count of 1 also proves that the backend was asked, without which the next check would pass
  // with nothing read.
  EXPECT_EQ(backend.reads.load(), 1);
  EXPECT_EQ(backend.reads_without_com.load(), 0);
}

TEST(RunOnWorkersApartment, EveryWorkerHasACOMApartmentOfItsOwn) {
  std::atomic<int> without{0};
  run_on_workers(3, [&](unsigned, const std::atomic<bool> &) {
    if (!thread_has_own_com_apartment()) ++without;
  });
  EXPECT_EQ(without.load(), 0);
}

TEST_F(PelorinThreadTest, NewItemsReachLaterRunsWhileTheRunUnderWayKeepsItsOwn) {
  Gate gate;
  // Puts a name part behind the others, so in a held run the name is generated after the gate
  // opens. That makes the set in use visible: the first run must still say a.txt although b.txt
  // was set meanwhile.
  auto names = [](std::shared_ptr<PelorinCommand> command) {
    command->file_parts()->push_back(std::make_shared<ItemPartName>());
    return command;
  };
  PelorinThread thread(&watcher, items);
  thread.start(names(blocking_command(gate, u"")), 1);
  ASSERT_TRUE(gate.wait_until_entered());
  auto other =
      std::make_shared<NVItemsSet>(test_support::windows_path(temp.write_file(u"b.txt", "b")));
  thread.set_items(other);
  gate.release();
  ASSERT_EQ(watcher.wait_for(1).size(), 1u);
  EXPECT_EQ(watcher.results()[0].text, u"a.txt");

  thread.start(names(text_command(u"")), 2);
  ASSERT_EQ(watcher.wait_for(2).size(), 2u);
  EXPECT_EQ(watcher.results()[1].text, u"b.txt");
}

} // namespace
