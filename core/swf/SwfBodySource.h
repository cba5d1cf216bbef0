#pragma once

#include "core/common/File.h"
#include "core/swf/SwfHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace wavelory {

// The body of a movie (everything after the 8-byte file header) as a stream
// of bytes, whatever way the file stores it. A body ends at its own end, at
// the limit it was opened with, at damage in a compressed body (what came
// out before the damage is kept), or at a failed read of the file.
class SwfBodySource {
public:
    virtual ~SwfBodySource() = default;
    SwfBodySource(const SwfBodySource&) = delete;
    SwfBodySource& operator=(const SwfBodySource&) = delete;

    // Up to `max` next bytes of the body into `out`: at least one unless the
    // body has ended, 0 once it has.
    std::size_t Read(std::uint8_t* out, std::size_t max);

    // A read of the file failed: the body ended early, not at its own end.
    bool ReadFailed() const { return readFailed_; }
    // The system's error number of that read.
    int ReadError() const { return readError_; }
    // The compressed stream is damaged: the body ended where its decoder
    // found the damage (a stream that is merely cut off is not damaged).
    bool Damaged() const { return damaged_; }

protected:
    explicit SwfBodySource(std::uint64_t limit)
        : remaining_(limit)
    {
    }

    // As Read, for `max` of at least 1 and within the limit.
    virtual std::size_t ReadMore(std::uint8_t* out, std::size_t max) = 0;
    void SetReadFailed(int error)
    {
        readFailed_ = true;
        readError_ = error;
    }
    void SetDamaged() { damaged_ = true; }

private:
    std::uint64_t remaining_; // before the limit
    bool readFailed_ = false;
    int readError_ = 0;
    bool damaged_ = false;
};

// A body stored as it is.
class SwfPlainBody final : public SwfBodySource {
public:
    SwfPlainBody(File file, std::uint64_t limit)
        : SwfBodySource(limit)
        , file_(std::move(file))
    {
    }

private:
    std::size_t ReadMore(std::uint8_t* out, std::size_t max) override;

    File file_;
};

// A body stored as one zlib stream ("CWS"), inflated as it is read: the file
// is read in chunks of `inputChunk` bytes, whatever length the movie
// declares.
class SwfZlibBody final : public SwfBodySource {
public:
    // Input chunks for a whole walk: large enough to keep system calls rare.
    static constexpr std::size_t kInputChunk = 64 * 1024;
    // For a probe, which wants only the first bytes of the body.
    static constexpr std::size_t kSmallInputChunk = 4 * 1024;

    // Nothing when zlib cannot be set up or memory cannot be had.
    static std::unique_ptr<SwfZlibBody> Create(
        File file, std::uint64_t limit, std::size_t inputChunk = kInputChunk);
    ~SwfZlibBody() override;

private:
    struct Inflater;

    SwfZlibBody(File file, std::uint64_t limit, std::unique_ptr<Inflater> inflater);
    std::size_t ReadMore(std::uint8_t* out, std::size_t max) override;

    File file_;
    std::unique_ptr<Inflater> inflater_;
    bool inputEnded_ = false; // the file has no more bytes
    bool ended_ = false; // the stream is over: its end, a cut or damage
};

// A body stored as LZMA data ("ZWS"), decoded as it is read, in chunks of
// `inputChunk` bytes. The stream's length field is passed over: the data
// itself says where it ends. The dictionary the properties claim is cut
// down to what the body can use: a match reaches back no further than the
// bytes that came out, and no more than `limit` ever come out.
class SwfLzmaBody final : public SwfBodySource {
public:
    static constexpr std::size_t kInputChunk = SwfZlibBody::kInputChunk;
    static constexpr std::size_t kSmallInputChunk = SwfZlibBody::kSmallInputChunk;
    // The largest dictionary set up, whatever the movie claims: a movie whose
    // matches reach further back than this reads as damaged where they do.
    static constexpr std::uint32_t kMaxDictionary = std::uint32_t{64} << 20;
    // The most the decoder may take: that dictionary and the decoder's tables.
    static constexpr std::uint64_t kMemoryLimit = kMaxDictionary + (std::uint64_t{1} << 20);

    // Nothing when memory cannot be had. The stream's length and properties
    // are read with the first bytes of the body: properties that liblzma
    // refuses end the body there, damaged.
    static std::unique_ptr<SwfLzmaBody> Create(
        File file, std::uint64_t limit, std::size_t inputChunk = kInputChunk);
    ~SwfLzmaBody() override;

    // What liblzma was asked to take for the decoder: 0 until the first
    // read has set it up.
    std::uint64_t DecoderMemory() const { return decoderMemory_; }

private:
    struct Decoder;

    SwfLzmaBody(File file, std::uint64_t limit, std::unique_ptr<Decoder> decoder);
    std::size_t ReadMore(std::uint8_t* out, std::size_t max) override;
    // Reads the stream's length and properties and sets up the decoder;
    // false when the body ends there.
    bool Start();

    File file_;
    std::uint64_t limit_;
    std::unique_ptr<Decoder> decoder_;
    std::uint64_t decoderMemory_ = 0;
    bool started_ = false;
    bool inputEnded_ = false; // the file has no more bytes
    bool ended_ = false; // the stream is over: its end marker, a cut or damage
};

// The body of a movie whose file header is `header`, read from `file`
// positioned just after that header: at most `limit` bytes. Nothing when a
// decompressor cannot be set up.
std::unique_ptr<SwfBodySource> OpenSwfBody(
    File file, const SwfFileHeader& header, std::uint64_t limit);

} // namespace wavelory
