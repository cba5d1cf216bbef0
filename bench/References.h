#pragma once

#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <sched.h>
#include <span>
#include <vector>

// What the pipeline benchmarks measure against, shared so that every ratio
// has the same reference.
namespace wavelory::bench {

// CPU time of this thread, the system's share included (a conversion writes
// its file): the machine is shared, and other processes' load would
// otherwise swamp a difference of a few per cent.
double ThreadSeconds();
// CPU time of the whole process, every thread's and the system's share
// included: a conversion whose encoder has a thread of its own.
double ProcessSeconds();
// Time on the wall clock: what threads working side by side save shows
// only there.
double WallSeconds();

// Keeps the calling thread, and the threads it starts meanwhile, on one
// processor (the first it may use) while it lives, as `taskset -c 0` would.
class OneCore {
public:
    OneCore();
    ~OneCore();
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    // False when the system refused.
    bool pinned() const { return pinned_; }

private:
    cpu_set_t before_;
    bool pinned_ = false;
};

// Takes PCM and does nothing with it: decoding alone.
class NullPcmSink final : public PcmSink {
public:
    bool Begin(const PcmFormat&) override { return true; }
    bool Write(std::span<const std::uint8_t>) override { return true; }
    bool Finish() override { return true; }
    WrittenSound Written() const override { return {}; }
};

// LAME alone with the settings the MP3 sink chooses for 44100 Hz stereo, the
// interleaved PCM in blocks of 1152 frames, output to memory.
std::vector<std::uint8_t> LameAlone44kStereo(const std::vector<std::int16_t>& interleaved);

} // namespace wavelory::bench
