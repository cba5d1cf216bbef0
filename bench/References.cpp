/*
 * Reads three clocks as seconds, pins a thread to one processor while a OneCore lives, and encodes
 * the reference MP3 by driving LAME directly at 128 kbit/s joint stereo, 44100 Hz, with no VBR or
 * automatic ID3 tag.
 */
#include "bench/References.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <lame/lame.h>
#include <pthread.h>

namespace wavelory::bench {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kBlock = 1152;

// Joins whole and fractional seconds: tv_sec 3 and tv_nsec 500000000 give 3.5.
double SecondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

double ThreadSeconds()
{
    return SecondsOf(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessSeconds()
{
    return SecondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Saves the current mask first so the destructor can restore it; if that read fails, pinned_ stays
// false and nothing changes.
OneCore::OneCore()
{
    CPU_ZERO(&before_);
    if (pthread_getaffinity_np(pthread_self(), sizeof before_, &before_) != 0)
        return;
    // Pins to the lowest-numbered allowed processor and stops there.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &before_)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pinned_ = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
            return;
        }
    }
}

OneCore::~OneCore()
{
    if (pinned_)
        pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
}

std::vector<std::uint8_t> LameAlone44kStereo(const std::vector<std::int16_t>& interleaved)
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, kRate);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_brate(lame, 128);
    lame_set_VBR_min_bitrate_kbps(lame, 128);
    lame_set_out_samplerate(lame, kRate);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_write_id3tag_automatic(lame, 0);
    lame_init_params(lame);
    const std::size_t frames = interleaved.size() / 2;
    // LAME's worst case, 1.25 bytes per frame plus 7200 per block and two more: 11520 frames give
    // 14400 + 7200 × 12 = 100800 bytes.
    std::vector<std::uint8_t> out(frames * 5 / 4 + 7200 * (frames / kBlock + 2));
    std::size_t used = 0;
    // The last block takes the remainder: 2500 frames go as 1152, 1152 and 196.
    for (std::size_t at = 0; at < frames; at += kBlock) {
        const std::size_t count = std::min(kBlock, frames - at);
        used += static_cast<std::size_t>(
            lame_encode_buffer_interleaved(lame, const_cast<std::int16_t*>(&interleaved[2 * at]),
                static_cast<int>(count), out.data() + used, static_cast<int>(out.size() - used)));
    }
    // Emits the frames LAME still holds, the sound's tail.
    used += static_cast<std::size_t>(
        lame_encode_flush(lame, out.data() + used, static_cast<int>(out.size() - used)));
    lame_close(lame);
    out.resize(used);
    return out;
}

} // namespace wavelory::bench
