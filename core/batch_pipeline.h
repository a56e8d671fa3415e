// A stream of batches in three steps: made one after another on a thread of
// their own, worked on by as many threads as the process may run on, and
// taken in the order they were made by the calling thread. The batches live
// in a ring of slots that the caller owns, so that a long stream runs in the
// memory of a few batches and each slot's buffers are used again.
#pragma once

#include <cstddef>
#include <functional>

struct BatchPipeline {
  // Fills the slot with the next batch; false at the end of the stream (the
  // slot is then not used). Called on one thread, in order.
  std::function<bool(std::size_t slot)> fill;
  // Works on a filled slot; called on several threads at once, each slot on
  // one.
  std::function<void(std::size_t slot)> work;
  // Takes a worked slot, on the calling thread, in the order of filling; the
  // slot is filled again once this returns. False ends the stream there: the
  // batches after it are not taken.
  std::function<bool(std::size_t slot)> take;

  // Runs the stream over that many slots (at least 2) on at most `workers`
  // worker threads, started as batches wait with no worker free; with none,
  // or when no thread can be had, the calling thread does each step in turn. An exception escaping
  // a step stops the stream and is rethrown here once every thread has been joined; no thread
  // outlives the call.
  void run(std::size_t slots, unsigned workers) const;
};
