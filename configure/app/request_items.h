// A request's paths made into items on a worker of its own, so that the
// window never waits on the disk; the work of a request stops once a newer
// one has arrived.
#pragma once

#include <functional>
#include <string>
#include <vector>

class NVItemsSet;

namespace request_items {

// Adds the paths to the set in order, asking `superseded` before each one;
// false when it said so and the rest was left out. A path that cannot be
// added is skipped: all of them together give one line on Qt's debug output.
bool add_paths(NVItemsSet &items, const std::vector<std::u16string> &paths,
               const std::function<bool()> &superseded);

// Runs the work on a thread of its own, detached. Throws std::system_error
// when no thread can be started.
void start_worker(std::function<void()> work);

// For tests: what adds one path (NVItemsSet::add) and what starts a worker.
// An empty function restores the real one; neither may change while a worker
// runs.
using PathAdder = std::function<void(NVItemsSet &items, const std::u16string &path)>;
using WorkerStarter = std::function<void(std::function<void()> work)>;
void set_path_adder(PathAdder adder);
void set_worker_starter(WorkerStarter starter);

} // namespace request_items
