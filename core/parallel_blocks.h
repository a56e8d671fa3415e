// Spreading a long run of independent steps over the usable processors.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(first, last) for consecutive ranges of [0, count), at most
// `batch` indexes each, on as many threads as the process may run on but no
// more than one per `per_thread` indexes; the calling thread takes part and
// every thread is joined before the call returns. When no more threads can be
// had the ones running (and this one) do the rest. An exception escaping work
// stops the handing out of ranges and is rethrown here once all are joined.
void for_each_block(std::size_t count, std::size_t batch, std::size_t per_thread,
                    const std::function<void(std::size_t first, std::size_t last)> &work);
