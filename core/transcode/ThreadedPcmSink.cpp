/*
 * Moves an inner sink onto a worker thread through a ring of count_ blocks of capacity_ bytes. The
 * caller fills block handed_ and hands it over by raising handed_; the worker writes block
 * released_ and raises released_, both under mutex_, with one condition variable to wake each
 * side. Begin starts the thread and waits for the inner Begin's answer; Finish hands on the
 * partial block, sets finishing_ and joins. Once Finish has returned, or when no thread could be
 * started, calls go straight to the inner sink.
 */
#include "core/transcode/ThreadedPcmSink.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace wavelory {
namespace {

// A call into the inner sink on the thread, where an exception would end the
// program: it counts as the sink failing.
template <typename Call> bool Guarded(Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return false;
    }
}

} // namespace

ThreadedPcmSink::ThreadedPcmSink(
    std::unique_ptr<PcmSink> inner, std::size_t blockBytes, std::size_t blocks)
    : inner_(std::move(inner))
    , blockBytes_(blockBytes)
    , count_(std::max<std::size_t>(blocks, 1))
{
}

ThreadedPcmSink::~ThreadedPcmSink()
{
    if (state_ != State::Threaded)
        return;
    {
        const std::lock_guard lock(mutex_);
        // The worker checks stopping_ before queued blocks, so only the block in hand is written.
        stopping_ = true;
    }
    toWorker_.notify_one();
    worker_.join();
}

bool ThreadedPcmSink::Begin(const PcmFormat& format)
{
    if (state_ == State::Threaded)
        return false;
    if (state_ == State::Direct)
        return inner_->Begin(format);
    const std::size_t frameBytes = std::max<std::size_t>(format.FrameBytes(), 1);
    // Rounds down to whole frames, one at least: 65536 bytes of 6-byte frames give 65532.
    capacity_ = std::max(frameBytes, blockBytes_ / frameBytes * frameBytes);
    storage_.resize(capacity_ * count_);
    filled_.assign(count_, 0);
    try {
        worker_ = std::thread(&ThreadedPcmSink::Run, this, format);
    } catch (const std::system_error&) {
        // No thread to be had: the inner sink works on the caller's.
        state_ = State::Direct;
        return inner_->Begin(format);
    }
    std::unique_lock lock(mutex_);
    // The worker sets answered_ after the inner Begin, so a failing Begin is reported by this
    // call.
    toCaller_.wait(lock, [this] { return answered_; });
    if (failed_) {
        lock.unlock();
        worker_.join();
        state_ = State::Direct;
        return false;
    }
    state_ = State::Threaded;
    return true;
}

bool ThreadedPcmSink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ != State::Threaded)
        return inner_->Write(frames);
    while (!frames.empty()) {
        // A new block is taken only when none is being filled; TakeBlock waits while all count_
        // are queued.
        if (failed_ || (!filling_ && !TakeBlock()))
            return false;
        std::size_t& filled = filled_[handed_ % count_];
        const std::size_t take = std::min(frames.size(), capacity_ - filled);
        std::memcpy(BlockData(handed_) + filled, frames.data(), take);
        filled += take;
        frames = frames.subspan(take);
        // A full block is handed on at once; a partial one waits for more frames or for Finish.
        if (filled == capacity_)
            Hand();
    }
    // failed_ is atomic, so it is read here without the lock; a failed earlier block shows up
    // here.
    return !failed_;
}

bool ThreadedPcmSink::Finish()
{
    if (state_ != State::Threaded)
        return inner_->Finish();
    if (filling_)
        Hand();
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    toWorker_.notify_one();
    worker_.join();
    state_ = State::Direct;
    return finished_;
}

WrittenSound ThreadedPcmSink::Written() const
{
    // While threaded, the worker owns the inner sink, so it is not read from this thread.
    return state_ == State::Threaded ? WrittenSound{} : inner_->Written();
}

bool ThreadedPcmSink::TakeBlock()
{
    std::unique_lock lock(mutex_);
    // handed_ - released_ is the number queued: with 4 blocks, handed_ 7 and released_ 3, the
    // caller waits.
    toCaller_.wait(lock, [this] { return handed_ - released_ < count_ || failed_; });
    if (failed_)
        return false;
    filled_[handed_ % count_] = 0;
    filling_ = true;
    return true;
}

void ThreadedPcmSink::Hand()
{
    {
        const std::lock_guard lock(mutex_);
        ++handed_;
    }
    filling_ = false;
    toWorker_.notify_one();
}

void ThreadedPcmSink::Run(PcmFormat format)
{
    const bool begun = Guarded([&] { return inner_->Begin(format); });
    std::unique_lock lock(mutex_);
    answered_ = true;
    failed_ = !begun;
    toCaller_.notify_one();
    if (!begun)
        return;
    for (;;) {
        // finishing_ ends the loop only once released_ has caught up with handed_.
        toWorker_.wait(lock, [this] { return stopping_ || finishing_ || released_ != handed_; });
        if (stopping_)
            return;
        if (released_ != handed_) {
            // The caller touches neither this block nor its size until it is
            // released.
            const std::span<const std::uint8_t> block(
                BlockData(released_), filled_[released_ % count_]);
            // After a failure, blocks are released unwritten so that a waiting caller wakes and
            // sees failed_.
            const bool skip = failed_;
            // The lock is dropped while writing so the caller can fill other blocks meanwhile.
            lock.unlock();
            const bool written = !skip && Guarded([&] { return inner_->Write(block); });
            lock.lock();
            if (!written)
                failed_ = true;
            ++released_;
            toCaller_.notify_one();
            continue;
        }
        // Every block is written: finish. The inner sink is finished even
        // after a failure, so that it lets go of what it holds.
        lock.unlock();
        const bool finished = Guarded([&] { return inner_->Finish(); });
        lock.lock();
        // Finish reads this after join, so no signal is needed.
        finished_ = finished && !failed_;
        return;
    }
}

} // namespace wavelory
