#pragma once

#include "core/common/BitReader.h"
#include "core/common/BitSource.h"
#include "core/common/ByteBuffer.h"
#include "core/common/OutputPlaces.h"
#include "core/common/ProgressSink.h"
#include "core/common/SoundRecords.h"
#include "core/swf/SoundStream.h"
#include "core/swf/SwfHeader.h"
#include "core/swf/SwfOutputNames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

struct SwfTagHeader {
    std::uint16_t code = 0;
    std::uint32_t length = 0; // body bytes after the header
};

// One SWF movie held in memory, the reader that walks it, and the catalogue
// of its sounds: every event sound and every streaming sound, on the main
// timeline and in sprites, written to its own file during the walk.
//
// Every read stays inside the movie: reads past the end of the readable data
// yield zero bits, so a tag that claims more than the file holds cannot make
// the program read foreign memory. The end of the readable data can be moved
// in to the end of one tag (SetReadEnd) so that a sound decoder reading too
// far gets zeros rather than the next tag's bytes.
class SwfMovie final : public BitSource {
public:
    enum class LoadMode {
        Full, // the whole movie, a compressed body inflated
        Probe, // the header fields only; the buffer is released afterwards
    };

    // Sprites nested deeper than this are passed over whole, sounds and all.
    static constexpr unsigned kMaxSpriteDepth = 64;

    // Replaces whatever the object held. False when the file cannot be read
    // or is no SWF movie; the object then holds no movie. A full load also
    // chooses where the movie's sound files go (PrepareOutputBase).
    bool Load(const std::string& path, LoadMode mode);
    // The header fields of a movie, read with as little of the file as
    // possible.
    static std::optional<SwfMovieInfo> Probe(const std::string& path);

    // Converts one movie into its sound files in `target`'s format: the
    // movie reset and loaded, every sound written during the walk, then each
    // sound in the other format transcoded, and a single output losing its
    // "_001". True with sounds() holding the outputs (none for a movie
    // without sound); false when the movie does not load or the user
    // cancels, with the list empty and no file of this call left.
    bool ConvertSwf(const std::string& path, OutputFormat target, ProgressSink& progress);
    // Transcode every written sound of the other format, keeping a sound's
    // extracted file when its transcode fails; stop at a cancel.
    void TranscodeWavSoundsToMp3(ProgressSink& progress);
    void TranscodeMp3SoundsToWav(ProgressSink& progress);
    // Forgets the movie, an unfinished stream and the sound list (files
    // stay), the output base and the numbering.
    void Reset();

    // Reading primitives; see BitReader for the bit and byte model.
    std::uint32_t ReadBits(unsigned count) override { return reader_.ReadBits(count); }
    std::int32_t ReadSignedBits(unsigned count) { return reader_.ReadSignedBits(count); }
    std::uint8_t ReadU8() { return reader_.ReadU8(); }
    std::uint16_t ReadU16() { return reader_.ReadU16(); }
    std::uint32_t ReadU32() { return reader_.ReadU32(); }
    void SkipBytes(std::uint64_t count) { reader_.SkipBytes(count); }
    // Reads a tag header at the position and sets tagEnd() past its body.
    SwfTagHeader ReadTagHeader();

    bool AtEndOfData() const override { return reader_.AtEndOfData(); }
    std::uint64_t BitsRemaining() const override { return reader_.BitsRemaining(); }

    std::uint64_t position() const { return reader_.Position(); }
    void SetPosition(std::uint64_t position) { reader_.SetPosition(position); }
    std::uint64_t ReadEnd() const { return reader_.End(); }
    // Moves the end of readable data, never past the movie's buffer.
    void SetReadEnd(std::uint64_t end) { reader_.SetEnd(end); }
    // Makes the whole movie readable again.
    void ResetReadEnd() { reader_.SetEnd(buffer_.size()); }

    std::uint16_t version() const { return version_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::uint32_t frameRate() const { return frameRate_; }
    std::uint16_t frameCount() const { return frameCount_; }
    // The declared file length after the header check; after a full load the
    // movie bytes really present (header included), which can be fewer.
    std::uint32_t movieLength() const { return movieLength_; }
    std::uint64_t tagsStart() const { return tagsStart_; }
    // Just past the body of the tag whose header was read last. 64-bit, so a
    // hostile length cannot wrap it around to an earlier position.
    std::uint64_t tagEnd() const { return tagEnd_; }

    // Walks the main timeline (inSprite false, from tagsStart) or the sprite
    // whose body starts at the position, up to `endBound`, writing every
    // sound it meets; reports the position after every tag and stops after
    // an End tag, at a tag that runs past `endBound`, or on cancel. The main
    // timeline's stream stays open for the caller to finish. Always true.
    bool WalkTags(bool inSprite, std::uint64_t endBound, ProgressSink& progress);
    // Ends the current timeline's streaming sound: its file is finished and
    // its record appended, or the file deleted when no sample was counted.
    // A stream whose file could not be created but counted samples leaves a
    // record that is not on disk. Does nothing without a stream.
    void FinishStream();
    bool StreamOpen() const { return stream_.open(); }

    // The records of the sounds written so far, in the order they ended.
    std::vector<ExtractedSound>& sounds() { return sounds_; }
    const std::vector<ExtractedSound>& sounds() const { return sounds_; }

    // Output naming; see SwfOutputNames.
    std::string NextOutputName(std::string_view extension)
    {
        return names_.NextOutputName(extension);
    }
    void RestartNumbering() { names_.RestartNumbering(); }
    void PrepareOutputBase(const std::string& sourcePath)
    {
        names_.PrepareOutputBase(sourcePath, places_);
    }
    const std::string& outputBase() const { return names_.base(); }
    // Where outputs go when the source's folder takes no file.
    void SetOutputPlaces(OutputPlaces places) { places_ = std::move(places); }

    // The movie bytes, followed by two zero bytes after a full load.
    const std::uint8_t* buffer() const { return buffer_.data(); }
    std::size_t bufferSize() const { return buffer_.size(); }

private:
    bool LoadFile(const std::string& path, LoadMode mode);
    void WalkTimeline(
        bool inSprite, std::uint64_t endBound, ProgressSink& progress, unsigned depth);
    void WalkSprite(ProgressSink& progress, unsigned depth);
    void OnDefineSound();
    void OnSoundStreamHead();
    void OnSoundStreamBlock();
    // The bytes from the position to the end of the current tag; empty when
    // the position has passed it.
    std::span<const std::uint8_t> RestOfTag() const;
    void ParseMovieHeader();
    void Clear();
    // Deletes the file of every sound on disk and empties the list.
    void DeleteSoundFiles();
    // A single output named "_001" takes the name without the number when
    // that is free.
    void DropSingleOutputNumber();

    ByteBuffer buffer_;
    BitReader reader_;
    std::uint16_t version_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint32_t frameRate_ = 0;
    std::uint16_t frameCount_ = 0;
    std::uint32_t movieLength_ = 0;
    std::uint64_t tagsStart_ = 0;
    std::uint64_t tagEnd_ = 0;

    SwfOutputNames names_;
    OutputPlaces places_;
    SoundStreamState stream_; // of the timeline being walked
    std::vector<SoundStreamState> suspendedStreams_; // of the timelines around it
    std::vector<ExtractedSound> sounds_;
};

} // namespace wavelory
