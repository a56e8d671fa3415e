// How many processors this process may run on, and what they can do.
#pragma once

namespace platform {

// The processors in the calling thread's affinity (its process's affinity
// mask on Windows), at least 1. A process confined to two cores of eight
// (taskset, a job object, a container's cpuset) gets 2: worker pools sized
// from it do not start threads that could only take turns.
unsigned usable_processor_count();

// Gives the calling thread a descriptor table of its own (a copy of the
// process's), for a worker that opens and closes many files: threads that
// share one table take its lock for every open and close, and with several
// workers that lock is where the time goes. Descriptors the thread opens
// afterwards are its own and close with it; those it had stay shared. A
// no-op where the system has no such thing (Windows) or refuses.
void use_own_descriptor_table();

// Whether the system reports that the processor has the ARMv8 CRC32
// instructions (Windows' processor feature query, Linux's hardware
// capabilities); false on every other processor.
bool processor_has_crc32_instructions();

} // namespace platform
