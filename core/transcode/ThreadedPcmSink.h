#pragma once

#include "core/transcode/PcmSink.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace wavelory {

// Runs another sink on a thread of its own, so that an expensive decoder and
// an expensive encoder (LAME) work side by side on two cores. Begin, Write
// and Finish reach the inner sink on that one thread, in the order given and
// with the same bytes, gathered into blocks of whole frames: a sink whose
// output does not depend on how its frames are split (all of ours) writes the
// same file as without the thread.
//
// Write copies the frames into a free block and returns; it waits only while
// every block is still queued for the inner sink, so memory stays the blocks.
// A failure of the inner sink is reported by the next Write or by Finish.
// Begin waits for the inner sink's answer. Destroyed without Finish, the sink
// stops its thread after the block in hand and leaves the inner sink
// unfinished.
class ThreadedPcmSink final : public PcmSink {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kBlocks = 4;

    // `blockBytes` is rounded down to whole frames (one frame at least);
    // `blocks` is at least 1.
    explicit ThreadedPcmSink(std::unique_ptr<PcmSink> inner, std::size_t blockBytes = kBlockBytes,
        std::size_t blocks = kBlocks);
    ~ThreadedPcmSink() override;
    ThreadedPcmSink(const ThreadedPcmSink&) = delete;
    ThreadedPcmSink& operator=(const ThreadedPcmSink&) = delete;

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    // Hands on the last block, waits for the thread and gives the inner
    // sink's result.
    bool Finish() override;
    // The inner sink's, once Finish has returned; empty while the thread runs.
    WrittenSound Written() const override;

private:
    enum class State {
        Idle, // before Begin
        Threaded, // the thread owns the inner sink
        Direct, // no thread (ended, or none could be started): calls go straight through
    };

    // The thread: begins the inner sink, then writes the blocks handed over
    // until told to finish or to stop.
    void Run(PcmFormat format);
    // Waits for the block after the last one handed over to be free.
    bool TakeBlock();
    // Queues the block being filled for the inner sink.
    void Hand();
    std::uint8_t* BlockData(std::uint64_t block)
    {
        return storage_.data() + block % count_ * capacity_;
    }

    std::unique_ptr<PcmSink> inner_;
    std::size_t blockBytes_;
    std::size_t count_;
    std::size_t capacity_ = 0; // bytes of a block, whole frames
    std::vector<std::uint8_t> storage_; // the blocks, one after another
    std::vector<std::size_t> filled_; // bytes in each block
    State state_ = State::Idle;
    bool filling_ = false; // block `handed_` is taken and being filled

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable toWorker_;
    std::condition_variable toCaller_;
    // Blocks are handed over and released in turn: the ones in the queue are
    // `released_` to `handed_` - 1, modulo the count.
    std::uint64_t handed_ = 0; // written by the caller, under the lock
    std::uint64_t released_ = 0; // written by the thread, under the lock
    bool answered_ = false; // the inner sink's Begin has returned
    bool finishing_ = false;
    bool stopping_ = false;
    bool finished_ = false; // the inner sink's Finish result
    std::atomic<bool> failed_ = false; // set by the thread, under the lock
};

} // namespace wavelory
