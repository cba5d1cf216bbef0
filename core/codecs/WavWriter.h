#pragma once

#include "core/codecs/WavFile.h"
#include "core/common/ByteBuffer.h"
#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace wavelory {

// Writes one WAV file from 16-bit samples: the header of CreateWavFile on
// Open, the samples as they come, the real sizes on Close (or destruction).
class WavWriter {
public:
    // `maxDataBytes` lowers the data limit below WavDataLimit() for callers
    // that want shorter files; the default keeps only the 32-bit limit.
    explicit WavWriter(std::uint64_t maxDataBytes = kWavMaxDataSize);
    virtual ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file and writes its header; an open file is finished first.
    // False, with the writer closed, when the file cannot be created. Never
    // replaces anything that has the name: callers choose a free name, and
    // one taken since is refused rather than lost.
    bool Open(const std::string& path, bool stereo, std::uint16_t bitsPerSample,
        std::uint32_t sampleRate);

    // Appends `frameCount` frames. Samples are 16-bit whatever the bits given
    // to Open: stereo interleaves left and right, mono writes `left` only and
    // never reads `right`. Frames that would take the data past DataLimit()
    // are dropped (the whole frames that fit are written) and the call, like
    // every later one with frames, returns false. Also false when the writer
    // is closed or the write fails. Zero frames write nothing.
    bool WriteSamples(const std::int16_t* left, const std::int16_t* right, std::size_t frameCount);

    // Finishes the file as FinishWavFile does; nothing when already closed.
    // False when finishing fails (the writer is closed all the same).
    bool Close();

    bool IsOpen() const { return file_.IsOpen(); }
    // The header's format, kept after Close.
    const WavFormat& Format() const { return format_; }
    // Sample bytes written since Open.
    std::uint64_t DataSize() const { return dataSize_; }
    // Where WriteSamples stops for the open file.
    std::uint64_t DataLimit() const { return dataLimit_; }

private:
    File file_;
    WavFormat format_;
    std::uint64_t maxDataBytes_;
    std::uint64_t dataLimit_ = 0;
    std::uint64_t dataSize_ = 0;
    ByteBuffer interleaved_; // grown as needed, reused across calls
};

} // namespace wavelory
