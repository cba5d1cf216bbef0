#pragma once

#include "core/transcode/StreamDecoder.h"

#include <cstdint>
#include <vector>

struct mpg123_handle_struct;

namespace wavelory {

// MP3 through mpg123 fed from memory, in pieces of any size (the MP3 data of
// SWF stream blocks or of FLV tags). The stream comes out at its first
// frame's rate and channels, 16-bit: later frames of another rate or channel
// count are converted by mpg123 rather than switch the output midway. A
// decoding error ends the stream; whatever follows is ignored. Every frame
// comes out whole, as a decoder without gapless trimming reads it, unless
// the sound is played as an event sound.
class Mp3StreamDecoder final : public StreamDecoder {
public:
    // mpg123 must have been started (StartAudioLibraries). `asEventSound`:
    // the first packet is the whole sound, and it comes out as a player
    // plays it: its first seek samples skipped and ending after its
    // declared samples, when its frames hold that many; else whole, with a
    // warning.
    explicit Mp3StreamDecoder(PcmSink& sink, bool asEventSound = false);
    ~Mp3StreamDecoder() override;

    bool FeedPacket(const SoundPacket& packet) override;

private:
    // Decodes everything that the input fed so far holds.
    bool Pull();
    // Hands on the frames of `bytes` that are played.
    bool DeliverPlayed(std::span<const std::uint8_t> bytes);
    // Sets the part of an event sound that is played, from its fields.
    void PlayAsEventSound(const SoundPacket& packet);
    // Takes the format that mpg123 announces; false when it is not one the
    // pipeline takes, or not the one the stream started with.
    bool TakeFormat();

    mpg123_handle_struct* handle_ = nullptr;
    std::vector<unsigned char> output_;
    PcmFormat format_;
    bool locked_ = false; // the first frame's format is the only one allowed
    bool ended_ = false;
    bool asEventSound_;
    // Of an event sound played as a player plays it: frames still to skip,
    // and frames still to hand on.
    std::uint64_t skipFrames_ = 0;
    std::uint64_t keepFrames_ = UINT64_MAX;
};

} // namespace wavelory
