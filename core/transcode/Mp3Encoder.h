#pragma once

#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct lame_global_struct;

namespace wavelory {

// Writes one MP3 file from planar 16-bit PCM through LAME: MPEG audio frames
// only, never an Info/Xing frame (the caller switches it off) or an ID3 tag.
// Call Open, the setters, InitParams, Encode per block, then Close (or let
// the destructor do it).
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

    // Each returns LAME's result (0 when accepted).
    // 1 or 2; values outside are brought to the nearer.
    int SetChannels(int channels);
    int SetInputRate(int rate);
    // 8 to 320 kbit/s; the minimum VBR bitrate follows it.
    int SetBitrate(int kbps);
    int SetOutputRate(int rate);
    // 0 stereo, 1 joint stereo, 3 mono; anything else is stereo.
    int SetMode(int mode);
    int SetWriteInfoFrame(bool write);

    // False when LAME rejects the parameters.
    bool InitParams();
    // Encodes `count` samples per channel; `right` is not read for one
    // channel. Whatever LAME returns goes to the file in one write. False on
    // an encoder error or a short write.
    bool Encode(const std::int16_t* left, const std::int16_t* right, std::size_t count);
    // Flushes the last frames into the file and closes it; nothing when no
    // file is open. Flush and close errors are not reported.
    void Close();

    bool IsOpen() const { return file_.IsOpen(); }
    // The parameters as LAME holds them; 0 without an encoder.
    int GetChannels() const;
    int GetBitrate() const;
    int GetMinimumVbrBitrate() const;
    int GetMode() const;
    // The output rate LAME settled on (after InitParams).
    int GetOutputRate() const;

private:
    File file_;
    std::string path_;
    lame_global_struct* context_ = nullptr;
    std::unique_ptr<std::uint8_t[]> output_;
};

} // namespace wavelory
