#pragma once

#include "core/transcode/StreamDecoder.h"

#include <vector>

struct mpg123_handle_struct;

namespace wavelory {

// MP3 through mpg123 fed from memory, in pieces of any size (the MP3 data of
// SWF stream blocks or of FLV tags). The stream comes out at its first
// frame's rate and channels, 16-bit: later frames of another rate or channel
// count are converted by mpg123 rather than switch the output midway. A
// decoding error ends the stream; whatever follows is ignored.
class Mp3StreamDecoder final : public StreamDecoder {
public:
    // mpg123 must have been started (StartAudioLibraries).
    explicit Mp3StreamDecoder(PcmSink& sink);
    ~Mp3StreamDecoder() override;

    bool Feed(std::span<const std::uint8_t> bytes) override;

private:
    // Decodes everything that the input fed so far holds.
    bool Pull();
    // Takes the format that mpg123 announces; false when it is not one the
    // pipeline takes, or not the one the stream started with.
    bool TakeFormat();

    mpg123_handle_struct* handle_ = nullptr;
    std::vector<unsigned char> output_;
    PcmFormat format_;
    bool locked_ = false; // the first frame's format is the only one allowed
    bool ended_ = false;
};

} // namespace wavelory
