// How many processors this process may run on.
#pragma once

namespace platform {

// The processors in the calling thread's affinity (its process's affinity
// mask on Windows), at least 1. A process confined to two cores of eight
// (taskset, a job object, a container's cpuset) gets 2: worker pools sized
// from it do not start threads that could only take turns.
unsigned usable_processor_count();

} // namespace platform
