#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/SoundPacket.h"
#include "core/common/ProgressSink.h"
#include "core/common/SourceRefusal.h"
#include "core/swf/SwfBodyCursor.h"
#include "core/swf/SwfHeader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wavelory {

// Damage the walk met and went on past, or stopped at. Offsets count the
// bytes of the movie as uncompressed, from the start of the file, as the
// walk's positions do: for a plain movie they are the file's own.
struct SwfDamage {
    enum class Kind {
        // The data ends at `offset`, short of the length the movie declares:
        // the file is cut off, or its compressed stream is. For a movie whose
        // declared length is ignored, only where the data ends inside a tag,
        // a sprite or the movie header: its end between two tags of the main
        // timeline is the movie's own.
        DataEnds,
        // The same, where zlib or liblzma found the compressed stream damaged.
        CompressedDataDamaged,
        // The tag at `offset` claims more than its timeline has left (the
        // movie's declared length, or its sprite): that timeline stops there.
        TagPastEnd,
    };

    Kind kind = Kind::DataEnds;
    std::uint64_t offset = 0;
    // DataEnds and CompressedDataDamaged: the end falls inside a tag rather
    // than between two.
    bool insideTag = false;
    // In a sprite's timeline rather than the main one. Data that ends in a
    // sprite ends the sprite unfinished (OnSpriteEnd(false)).
    bool inSprite = false;

    bool operator==(const SwfDamage&) const = default;
};

// The tags that name characters for the code of a movie.
enum class SwfNameTag {
    ExportAssets, // a name other movies import the character by
    SymbolClass, // the ActionScript 3 class bound to the character
};

// The bytes of a name that a walk keeps; the rest is left out.
inline constexpr std::size_t kMaxSwfSymbolNameBytes = 255;

// What a walk of a movie finds, in the order it finds it. The spans and
// views are valid only during the call.
class SwfSoundConsumer {
public:
    virtual ~SwfSoundConsumer() = default;

    // A DefineSound whose body holds at least its 7 fixed bytes (an MP3 one
    // also its seek field), as one packet that is the whole sound.
    virtual void OnEventSound(
        std::uint16_t id, const SoundDescription& sound, const SoundPacket& packet) = 0;
    // A SoundStreamHead or SoundStreamHead2 of the timeline being walked;
    // fields past the end of the tag read as zero.
    virtual void OnStreamHead(const SoundDescription& sound) = 0;
    // A SoundStreamBlock of the timeline being walked, after its head: the
    // head's samples per block declared, or an MP3 block's own fields read
    // off. A block before any head, or an MP3 block too short for its
    // fields, holds nothing a player plays and is not reported.
    virtual void OnStreamBlock(const SoundPacket& packet) = 0;
    // The tags of sprite `spriteId` are about to be walked: its own
    // timeline, with its own stream, until the matching OnSpriteEnd. Id bytes
    // the tag or the data lacks read as zero.
    virtual void OnSpriteBegin(std::uint16_t spriteId) = 0;
    // The sprite's walk is over. `whole` is false when it was not walked to
    // its end: the movie's data ended inside it (a sprite that runs past the
    // data counts as damaged, with everything in it), or the walk was
    // cancelled. The consumer then drops everything reported since the
    // matching OnSpriteBegin.
    virtual void OnSpriteEnd(bool whole) = 0;
    // One entry of an ExportAssets or SymbolClass tag, in whichever timeline
    // the tag is: a character id and its name, as bytes (UTF-8 from version
    // 6 on). Id 0 in a SymbolClass is the main timeline's class. A name is
    // cut to kMaxSwfSymbolNameBytes, never inside a UTF-8 sequence; an entry
    // the tag ends inside, or a tag the data ends inside, is not reported.
    virtual void OnSymbolName(SwfNameTag /*tag*/, std::uint16_t /*id*/, std::string_view /*name*/)
    {
    }
    // Whether the walk is to hold DefineBinaryData bodies and report them;
    // a consumer that says no has their bytes passed over unread.
    virtual bool WantsBinaryData() const { return false; }
    // A DefineBinaryData tag of whichever timeline, whose body holds at
    // least its 6 fixed bytes (the id and 4 reserved ones): `data` is what
    // follows them, possibly nothing. A tag the data ends inside is not
    // reported.
    virtual void OnBinaryData(std::uint16_t /*id*/, std::span<const std::uint8_t> /*data*/) { }
    // The movie is damaged there; sounds the damage cuts off are not
    // reported. A timeline a tag runs past goes on no further; data that
    // ends ends the walk.
    virtual void OnDamage(const SwfDamage&) { }
};

// The header fields of a movie.
struct SwfHeaderFields {
    SwfMovieInfo info; // its version is the file header's
    std::uint32_t declaredLength = 0; // the file header's, untrusted
    bool compressed = false; // zlib or LZMA
    SwfCompression compression = SwfCompression::None;
    // A compressed movie that declares less than a header's length (tools
    // write 0, or some other small value, and players play them): its body
    // is read to the end of its compressed data.
    bool declaredLengthIgnored = false;
    // The movie is the one appended to a projector (see Projector.h); its
    // offsets count from the movie's own start.
    bool inProjector = false;

    bool operator==(const SwfHeaderFields&) const = default;
};

enum class SwfWalkEnd {
    Finished, // the main timeline's End, or the end of the data
    Cancelled,
    Failed, // a read of the file failed (ReadError() tells why)
    TagTooLarge, // a tag body did not fit in memory
};

// Reads one SWF movie as a stream: the header when opened, then one walk
// over the tags that reports every sound to a consumer. Memory stays the
// cursor's window plus the largest sound, name or binary data tag held,
// whatever the movie declares or inflates to.
class SwfReader {
public:
    // Sprites nested deeper than this are passed over whole, sounds and all.
    static constexpr unsigned kMaxSpriteDepth = 64;

    // A projector (see Projector.h) is read as the movie at its end. Nothing
    // when the file cannot be read or is no SWF movie: a signature
    // other than "FWS", "CWS" or "ZWS", a plain movie declaring a length
    // under 21, or a compressed body that yields no byte (LZMA properties
    // that cannot be decoded among them). `refusal`, when given, then says
    // which. A compressed movie declaring under 21 is read to the end of its
    // data (SwfHeaderFields::declaredLengthIgnored).
    static std::optional<SwfReader> Open(const std::string& path, SourceRefusal* refusal = nullptr);
    // The header fields, read with as little of the file as possible: a
    // plain movie needs 20 body bytes, a compressed one one decoded byte.
    static std::optional<SwfHeaderFields> Probe(
        const std::string& path, SourceRefusal* refusal = nullptr);
    // The movie an open file holds from its start (a movie in memory);
    // never a projector. A movie that declares more than `maxLength` bytes
    // is refused with a reason; one whose declared length is ignored is read
    // no further than that.
    static std::optional<SwfReader> Open(
        File file, SourceRefusal* refusal = nullptr, std::uint64_t maxLength = UINT64_MAX);

    const SwfHeaderFields& header() const { return header_; }
    // What the walk's positions run up to: the declared length, clamped to
    // what the file can hold (the file's size when plain; when compressed,
    // what zlib or LZMA can make of its bytes at best), or that best alone
    // when the declared length is ignored. The real length shows only at
    // the end of the walk.
    std::uint64_t ProgressTotal() const { return progressTotal_; }

    // Walks the main timeline and, inside it, every sprite down to
    // kMaxSpriteDepth, reporting the sounds to `consumer`. Reports the
    // position (counted in the file, or in the uncompressed movie) at the start
    // of each timeline and after every tag; stops at a cancel. A timeline
    // stops after its End tag or at a tag that runs past its end; the walk
    // stops where the data ends. Damage is reported as it is met. Call once.
    // A movie whose declared length is ignored has no end but its End tag
    // and the end of its data.
    SwfWalkEnd Walk(SwfSoundConsumer& consumer, ProgressSink& progress);
    // The system's error number of the read that failed the walk.
    int ReadError() const { return cursor_.ReadError(); }

    // The bytes of buffer the reader owns.
    std::size_t HeldBytesCapacity() const { return cursor_.HeldBytesCapacity(); }

private:
    enum class HeaderRead {
        Tag,
        TimelineEnds, // at its end
        TagPastEnd, // at a tag header, or a tag, that runs past its end
        DataEnded,
    };
    struct TagHeader {
        std::uint16_t code = 0;
        std::uint32_t length = 0;
    };

    // A file that is no movie but ends in a projector's trailer is read as
    // the movie the trailer points at.
    static std::optional<SwfReader> Start(
        const std::string& path, bool probe, SourceRefusal* refusal);
    static std::optional<SwfReader> Start(File file, bool probe, bool inProjector,
        SourceRefusal* refusal, std::uint64_t maxLength = UINT64_MAX);
    HeaderRead ReadTagHeader(std::uint64_t timelineEnd, TagHeader& tag);

    SwfHeaderFields header_;
    std::uint64_t tagsStart_ = 0;
    // The declared end, where the body is cut off; none (UINT64_MAX) when
    // the declared length is ignored.
    std::uint64_t movieEnd_ = 0;
    std::uint64_t progressTotal_ = 0;
    SwfBodyCursor cursor_;
};

} // namespace wavelory
