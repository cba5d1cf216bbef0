#pragma once

#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lame_global_struct;

namespace wavelory {

// Writes one MP3 file from 16-bit PCM through LAME: MPEG audio frames, with
// an Info frame first when the caller asks for it (SetWriteInfoFrame), never
// an ID3 tag. Call Open, the setters, InitParams, Encode per block,
// then Close (or let the destructor do it). LAME's output is gathered and
// written in large pieces.
class Mp3Encoder {
public:
    static constexpr std::size_t kOutputBufferSize = 147456;

    Mp3Encoder();
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // Creates the file and the encoder; an open file is finished first.
    // Never replaces anything that has the name: callers choose a free name,
    // and one taken since is refused rather than lost. False when either
    // cannot be had (a file made here is then removed again).
    bool Open(const std::string& path);
    // Writes into `output` from its current offset instead; the file stays
    // the caller's, open after Close, and must outlive the encoder's use of
    // it. False when LAME cannot be had.
    bool Open(File& output);
    // Appends to `memory` instead, which must outlive the encoder's use of
    // it; no Info frame can be asked for. False when LAME cannot be had.
    bool Open(std::vector<std::uint8_t>& memory);

    // Each returns LAME's result (0 when accepted).
    // 1 or 2; values outside are brought to the nearer.
    int SetChannels(int channels);
    int SetInputRate(int rate);
    // 8 to 320 kbit/s; the minimum VBR bitrate follows it.
    int SetBitrate(int kbps);
    int SetOutputRate(int rate);
    // 0 stereo, 1 joint stereo, 3 mono; anything else is stereo.
    int SetMode(int mode);
    // With the Info frame (Mp3InfoFrame.h) the encoder reserves its place
    // before LAME's first frame, and Close fills it in: the frame count, and
    // LAME's delay and padding, which gapless decoders trim; the frames
    // after it are those of the file without it. LAME never writes its own.
    int SetWriteInfoFrame(bool write);

    // False when LAME rejects the parameters.
    bool InitParams();
    // Encodes `count` interleaved frames of GetChannels() channels. False on
    // an encoder error, or when a write of the gathered output has failed
    // (now or earlier).
    bool EncodeInterleaved(const std::int16_t* frames, std::size_t count);
    // Flushes the last frames into the file and closes it (a file given to
    // Open stays open); true when no file is open. False when the flush or
    // any write since Open failed.
    bool Close();

    bool IsOpen() const { return memory_ || (output_ && output_->IsOpen()); }
    // The parameters as LAME holds them; 0 without an encoder.
    int GetChannels() const;
    int GetBitrate() const;
    int GetMinimumVbrBitrate() const;
    int GetMode() const;
    // The output rate LAME settled on (after InitParams).
    int GetOutputRate() const;
    // LAME's lowpass filter; 0 without an encoder.
    int GetLowpassHz() const;
    // Samples per channel in the MPEG frames of the last file closed: what a
    // decoder reading it back delivers (the Info frame holds none).
    std::uint64_t GetEncodedSamples() const { return encodedSamples_; }
    // The same less the encoder's delay and padding, as a gapless decoder
    // gives them back from the Info frame: the input's samples at the
    // output rate. The encoded count when the file has no Info frame.
    std::uint64_t GetGaplessSamples() const { return gaplessSamples_; }
    // LAME's delay and padding in the last file closed: the samples it put
    // before the sound and after it.
    unsigned GetDelay() const { return delay_; }
    unsigned GetPadding() const { return padding_; }

private:
    std::uint64_t encodedSamples_ = 0;
    std::uint64_t gaplessSamples_ = 0;
    unsigned delay_ = 0;
    unsigned padding_ = 0;
    bool infoFrame_ = false;
    std::size_t infoFrameSize_ = 0;
    // Where the Info frame goes.
    std::uint64_t startOffset_ = 0;
    std::uint64_t written_ = 0; // bytes, the Info frame's place included
    std::uint16_t musicCrc_ = 0; // of the audio frames written
    bool Start();
    // Makes room for `bytes` more bytes of LAME output, writing what is
    // gathered when needed; false once a write has failed.
    bool MakeRoom(std::size_t bytes);
    bool WritePending();
    // Takes the result of one LAME call that wrote at buffer_ + pending_.
    bool Take(int bytes);
    // Writes the Info frame in its place.
    bool WriteInfoFrame();

    File ownFile_; // the file opened by path
    File* output_ = nullptr; // ownFile_ or the caller's
    std::vector<std::uint8_t>* memory_ = nullptr; // in place of a file
    lame_global_struct* context_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t pending_ = 0; // gathered bytes at the start of buffer_
    bool writeFailed_ = false;
};

} // namespace wavelory
