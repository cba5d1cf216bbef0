#pragma once

#include "tests/support/LittleEndian.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wavelory::test {

// Tag codes the tests build.
enum SwfTagCode : std::uint16_t {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDefineSound = 14,
    kTagSoundStreamHead = 18,
    kTagSoundStreamBlock = 19,
    kTagDefineSprite = 39,
    kTagSoundStreamHead2 = 45,
    kTagExportAssets = 56,
    kTagSymbolClass = 76,
    kTagDefineBinaryData = 87,
};

// The entries of an ExportAssets or SymbolClass tag: ids and names.
using SwfSymbolNames = std::vector<std::pair<std::uint16_t, std::string>>;

// The sound-format byte shared by DefineSound and the stream heads.
struct SoundFormat {
    std::uint8_t format = 0; // 4-bit codec code
    std::uint8_t rateIndex = 0; // 0..3: 5512, 11025, 22050, 44100 Hz
    bool sixteenBit = true;
    bool stereo = false;

    std::uint8_t Byte() const;
};

// A tag header and body; the long header form when asked or when needed.
Bytes SwfTag(std::uint16_t code, const Bytes& body, bool longHeader = false);

// The tags of one timeline, in order. Nothing is added implicitly: call
// End() where the timeline should have its End tag.
class SwfTimeline {
public:
    SwfTimeline& Tag(std::uint16_t code, const Bytes& body, bool longHeader = false);
    SwfTimeline& Raw(const Bytes& bytes);
    SwfTimeline& ShowFrame();
    SwfTimeline& End();
    // `data` is everything after the sample count (for MP3 the 2-byte seek
    // field and the frames).
    SwfTimeline& DefineSound(
        std::uint16_t id, SoundFormat format, std::uint32_t sampleCount, const Bytes& data);
    SwfTimeline& SoundStreamHead(SoundFormat format, std::uint16_t samplesPerBlock,
        bool head2 = false, std::int16_t latencySeek = 0);
    SwfTimeline& SoundStreamBlock(const Bytes& body);
    // An MP3 stream block: its sample count, seek samples and the frames.
    SwfTimeline& Mp3StreamBlock(std::uint16_t samples, std::int16_t seek, const Bytes& frames);
    // Tags of `code` kTagExportAssets or kTagSymbolClass: the count, then
    // each id and its name with its terminating zero.
    SwfTimeline& SymbolNames(std::uint16_t code, const SwfSymbolNames& names);
    // A DefineBinaryData: the id, 4 reserved bytes (zero), then `data`.
    SwfTimeline& BinaryData(std::uint16_t id, const Bytes& data);
    // A DefineSprite holding `inner` (which should end with its own End).
    SwfTimeline& Sprite(std::uint16_t id, const SwfTimeline& inner, std::uint16_t frameCount = 1);

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// Sprites nested `depth` deep, each holding only the next (no End tags), and
// `inner` in the innermost one. `extras` puts tags at the start of the sprite
// at a level (1 is the outermost), before the sprite it holds. Built in one
// pass: deep nests are too large to build by copying inner timelines.
Bytes NestedSprites(std::size_t depth, const Bytes& inner,
    const std::vector<std::pair<std::size_t, Bytes>>& extras = {});

struct SwfFileOptions {
    bool compressed = false;
    std::uint8_t version = 10;
    // Frame rectangle in twips and the width of its fields; 0 picks the
    // smallest width that holds all four values.
    std::int32_t xMin = 0;
    std::int32_t xMax = 11000;
    std::int32_t yMin = 0;
    std::int32_t yMax = 8000;
    unsigned rectBits = 15;
    std::uint16_t frameRate = 0x1800; // 8.8 fixed point: 24.0
    std::uint16_t frameCount = 1;
    // Replaces the true file length in the header.
    std::optional<std::uint32_t> declaredLength = std::nullopt;
};

// A projector: a player's bytes, the movie, then the trailer (56 34 12 FA
// and the movie's length, little-endian).
Bytes Projector(const Bytes& player, const Bytes& movie);

// The movie header that opens the body: frame rectangle, rate and count.
Bytes SwfMovieHeader(const SwfFileOptions& options);
// A whole SWF file: the 8-byte file header, then the movie header and the
// tags, zlib-compressed for a CWS file.
Bytes BuildSwf(const SwfTimeline& tags, const SwfFileOptions& options = {});
// The zlib stream of `bytes` (best compression unless told otherwise).
Bytes Deflate(const Bytes& bytes, int level = 9);

// How the LZMA data of a ZWS file is made and which of its fields lie.
struct ZwsOptions {
    std::uint32_t preset = 6; // liblzma's, but with `dictionary`
    std::uint32_t dictionary = std::uint32_t{1} << 20;
    bool endMarker = true;
    // Replace, in the file, the lc, lp and pb byte, the dictionary size the
    // properties claim, and the stream's length field.
    std::optional<std::uint8_t> propertiesByte = std::nullopt;
    std::optional<std::uint32_t> dictionaryField = std::nullopt;
    std::optional<std::uint32_t> streamLength = std::nullopt;
};

// Raw LZMA data as a ZWS file stores it: the 5 bytes of properties, then
// the data (liblzma's encoder).
struct LzmaData {
    Bytes properties;
    Bytes data;
};
LzmaData CompressLzma(const Bytes& bytes, const ZwsOptions& options = {});
// The plain file `fws` stored as "ZWS": its version and declared length
// kept, its body (whatever it holds) compressed as `options` say.
Bytes ZwsFromPlain(const Bytes& fws, const ZwsOptions& options = {});
// BuildSwf's movie stored as "ZWS" (`options.compressed` is not looked at).
Bytes BuildZws(
    const SwfTimeline& tags, const SwfFileOptions& options = {}, const ZwsOptions& zws = {});

// A CWS file written as its body comes, for movies too large to hold: the
// file header declaring `declaredLength`, the movie header of `options`,
// then whatever is appended, deflated at once (fastest level).
class StreamedCwsWriter {
public:
    StreamedCwsWriter(
        const std::string& path, std::uint32_t declaredLength, const SwfFileOptions& options = {});
    ~StreamedCwsWriter();
    StreamedCwsWriter(const StreamedCwsWriter&) = delete;
    StreamedCwsWriter& operator=(const StreamedCwsWriter&) = delete;

    void Append(const Bytes& bytes);
    void AppendZeros(std::uint64_t count);
    // Ends the stream and closes the file; throws when writing failed.
    void Finish();
    // Body bytes given so far, movie header included.
    std::uint64_t bodySize() const { return bodySize_; }

private:
    void Compress(const std::uint8_t* data, std::size_t size, bool last);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::ofstream out_;
    std::uint64_t bodySize_ = 0;
};

} // namespace wavelory::test
