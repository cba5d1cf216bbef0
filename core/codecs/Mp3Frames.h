#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wavelory {

// An MPEG audio frame header (layers I, II and III of MPEG 1, 2 and 2.5).
struct Mp3FrameHeader {
    unsigned version = 0; // 1, 2, or 25 for MPEG 2.5
    unsigned layer = 0; // 1 to 3
    unsigned bitrate = 0; // kbit/s
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerFrame = 0; // per channel
    std::size_t length = 0; // bytes, header included

    // What a stream keeps from frame to frame: the version, layer, rate and
    // channel count (the bitrate, padding and stereo mode may change).
    bool Agrees(const Mp3FrameHeader& other) const
    {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate &&
            channels == other.channels;
    }
};

// The frame header at the start of `bytes`, nothing when fewer than four
// bytes are given or they are no header: a bad sync, a reserved version,
// layer, bitrate, rate or emphasis, or free format (bitrate index 0), whose
// frame length is not in the header.
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const std::uint8_t> bytes);

// The bitrate in kbit/s of layer III frames of MPEG 1 (`mpeg1`), else of
// MPEG 2 and 2.5, at bitrate index 1 to 14; 0 at any other index.
unsigned Mp3Layer3Bitrate(bool mpeg1, unsigned bitrateIndex);

// Whether `frame`, a frame whose header is `header`, is a Xing or Info
// frame: a layer III frame that carries a tag (the stream's frame count,
// and LAME's delay and padding) in place of sound, as encoders put first.
// False when `frame` is cut before the tag's name.
bool IsXingOrInfoFrame(std::span<const std::uint8_t> frame, const Mp3FrameHeader& header);

constexpr std::size_t kId3v2HeaderSize = 10;

// The whole length of the ID3v2 tag whose ten-byte header starts `bytes`
// (header, body and any footer), nothing when it is not one.
std::optional<std::uint64_t> Id3v2TagLength(std::span<const std::uint8_t> bytes);

// Counts the frames of one MP3 stream fed in pieces of any size, as libmpg123
// decodes them when it trims nothing (no gapless playback), so that the
// length of a stream copied byte for byte can be told without decoding it.
// It holds a few KiB at most, the bytes that one decision needs (a header,
// or a first frame and the header after it), never the stream.
//
// Like mpg123 it skips ID3v2 tags at the start and between frames, and an
// ID3v1 tag between frames; takes the first frame only when the header
// after it agrees; leaves out a first frame that is a Xing or Info frame;
// then takes every header that follows a frame, or that a search of less
// than 1 KiB of junk finds, without further checks (64 KiB of junk before
// the first frame, 1 KiB later, and it counts nothing more); and counts a
// frame only once all its bytes came, so a frame cut short at the end of
// the stream is not counted.
class Mp3FrameCounter {
public:
    void Feed(std::span<const std::uint8_t> bytes);
    // Ends the stream; later bytes are ignored. A frame still incomplete,
    // or a first frame still waiting for the header after it, stays
    // uncounted.
    void Finish();

    std::uint64_t frames() const { return frames_; }
    std::uint64_t samples() const { return samples_; } // per channel
    // Those of the first frame counted; 0 while none is.
    std::uint32_t sampleRate() const { return sampleRate_; }
    std::uint16_t channels() const { return channels_; }

private:
    enum class State {
        Start, // looking for a first frame that the next header confirms
        Synced, // at the end of a frame: a header or a tag is expected
        Searching, // past junk that followed a frame
        Stopped, // too much junk, or finished
    };

    // Takes a decision at the current place, where `bytes` begin: sets how
    // many bytes to pass, and returns true, or returns false with nothing
    // changed when `wanted_` bytes are needed to decide.
    bool Decide(std::span<const std::uint8_t> bytes);
    bool DecideAtStart(std::span<const std::uint8_t> bytes);
    // Returns false, for `count` bytes to be gathered.
    bool Want(std::size_t count);
    // Passes an ID3v2 tag at the start of `bytes` (what Decide returns);
    // nothing when no whole tag header of one is there.
    std::optional<bool> PassId3v2(std::span<const std::uint8_t> bytes);
    void SkipJunkByte(std::uint32_t limit);
    void Pass(std::uint64_t count, const Mp3FrameHeader* frame);
    void CountPassedFrame();

    State state_ = State::Start;
    bool atTag_ = true; // the start, or just past a tag there
    std::uint32_t junk_ = 0; // bytes of the junk being searched
    std::uint64_t toPass_ = 0; // bytes still to pass: a frame, a tag, junk
    std::optional<Mp3FrameHeader> passing_; // the frame being passed
    std::vector<std::uint8_t> held_; // bytes kept for a decision
    std::size_t heldStart_ = 0; // decided bytes at the front of `held_`
    std::size_t wanted_ = 0; // bytes the pending decision needs

    std::uint64_t frames_ = 0;
    std::uint64_t samples_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint16_t channels_ = 0;
};

} // namespace wavelory
