/*
 * Builds SWF movies byte by byte for tests. SwfTag wraps a body in a record header, SwfTimeline
 * appends such tags in call order, and BuildSwf adds the movie header, signature and length,
 * optionally deflating the body. ZwsFromPlain and BuildZws recompress a plain movie with raw LZMA,
 * and StreamedCwsWriter deflates a movie to disk chunk by chunk. NestedSprites writes deep sprite
 * chains with precomputed sizes, and Projector appends a movie and its length to a player.
 */
#include "tests/support/SwfBuilder.h"

#include "tests/support/BitWriter.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace wavelory::test {
namespace {

unsigned SignedBitsNeeded(std::int32_t value)
{
    // Finds the smallest two's complement width that holds the value, from 1 up to 32: 5 and -8
    // need 4 bits, 8 needs 5, and 0 needs 1.
    unsigned bits = 1;
    while (bits < 32 &&
        (value < -(std::int64_t{1} << (bits - 1)) || value >= (std::int64_t{1} << (bits - 1))))
        ++bits;
    return bits;
}

// A tag body: 16-bit fields, then `rest`. Sized first: growing it from
// empty makes GCC 12 at -O3 warn wrongly (-Wstringop-overread) about the
// insert.
Bytes FieldsThen(std::initializer_list<std::uint16_t> fields, const Bytes& rest)
{
    Bytes body;
    body.reserve(2 * fields.size() + rest.size());
    for (const std::uint16_t field : fields)
        AppendU16(body, field);
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

} // namespace

std::uint8_t SoundFormat::Byte() const
{
    // Format goes in the high nibble, the rate index in bits 3-2, size in bit 1 and channels in
    // bit 0. Format 2, rate 3, 16-bit stereo gives 0x2F.
    return static_cast<std::uint8_t>(
        (format & 0x0F) << 4 | (rateIndex & 3) << 2 | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0));
}

Bytes SwfTag(std::uint16_t code, const Bytes& body, bool longHeader)
{
    Bytes out;
    // A short header holds the length in six bits, and 0x3F there signals a following 32-bit
    // length, so bodies of 63 bytes or more always take the long form. The code sits above those
    // six bits; an empty tag with code 1 gives 0x0040.
    const bool useLong = longHeader || body.size() >= 0x3F;
    AppendU16(out, static_cast<std::uint16_t>(code << 6 | (useLong ? 0x3F : body.size())));
    if (useLong)
        AppendU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

SwfTimeline& SwfTimeline::Tag(std::uint16_t code, const Bytes& body, bool longHeader)
{
    return Raw(SwfTag(code, body, longHeader));
}

SwfTimeline& SwfTimeline::Raw(const Bytes& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

SwfTimeline& SwfTimeline::ShowFrame()
{
    return Tag(kTagShowFrame, {});
}

SwfTimeline& SwfTimeline::End()
{
    return Tag(kTagEnd, {});
}

SwfTimeline& SwfTimeline::DefineSound(
    std::uint16_t id, SoundFormat format, std::uint32_t sampleCount, const Bytes& data)
{
    // Body: 16-bit id, the format byte, a 32-bit sample count, then the sound data as given.
    Bytes body;
    AppendU16(body, id);
    body.push_back(format.Byte());
    AppendU32(body, sampleCount);
    body.insert(body.end(), data.begin(), data.end());
    return Tag(kTagDefineSound, body);
}

SwfTimeline& SwfTimeline::SoundStreamHead(
    SoundFormat format, std::uint16_t samplesPerBlock, bool head2, std::int16_t latencySeek)
{
    Bytes body;
    body.push_back(
        static_cast<std::uint8_t>(format.Byte() & 0x0F)); // playback format: same rate, size, type
    body.push_back(format.Byte());
    AppendU16(body, samplesPerBlock);
    // The 16-bit latency seek is written only when the format field is 2.
    if (format.format == 2)
        AppendU16(body, static_cast<std::uint16_t>(latencySeek));
    return Tag(head2 ? kTagSoundStreamHead2 : kTagSoundStreamHead, body);
}

SwfTimeline& SwfTimeline::SoundStreamBlock(const Bytes& body)
{
    return Tag(kTagSoundStreamBlock, body);
}

SwfTimeline& SwfTimeline::Mp3StreamBlock(
    std::uint16_t samples, std::int16_t seek, const Bytes& frames)
{
    return SoundStreamBlock(FieldsThen({samples, static_cast<std::uint16_t>(seek)}, frames));
}

SwfTimeline& SwfTimeline::SymbolNames(std::uint16_t code, const SwfSymbolNames& names)
{
    Bytes body;
    // The count comes first, cut to 16 bits, then each id and its name bytes ended by a zero byte.
    AppendU16(body, static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        AppendU16(body, id);
        body.insert(body.end(), name.begin(), name.end());
        body.push_back(0);
    }
    return Tag(code, body);
}

SwfTimeline& SwfTimeline::BinaryData(std::uint16_t id, const Bytes& data)
{
    Bytes body;
    AppendU16(body, id);
    AppendU32(body, 0);
    body.insert(body.end(), data.begin(), data.end());
    return Tag(kTagDefineBinaryData, body);
}

SwfTimeline& SwfTimeline::Sprite(
    std::uint16_t id, const SwfTimeline& inner, std::uint16_t frameCount)
{
    return Tag(kTagDefineSprite, FieldsThen({id, frameCount}, inner.bytes()));
}

Bytes NestedSprites(
    std::size_t depth, const Bytes& inner, const std::vector<std::pair<std::size_t, Bytes>>& extras)
{
    // With several entries for one level, only the first counts; levels 0 and above depth are
    // never looked up.
    auto extraAt = [&](std::size_t level) -> const Bytes* {
        for (const auto& [at, tags] : extras)
            if (at == level)
                return &tags;
        return nullptr;
    };
    // Body sizes from the innermost sprite out; every header is long.
    std::vector<std::uint32_t> bodySize(depth + 2, 0);
    std::uint64_t below = inner.size();
    // Each level's body is 4 bytes of id and frame count, plus its extras, plus everything below
    // it; adding the 6-byte long header gives what the next level out holds. Depth 2 with 10 inner
    // bytes gives level 2 a body of 14, level 1 a body of 24, and 30 bytes in all.
    for (std::size_t level = depth; level >= 1; --level) {
        const Bytes* extra = extraAt(level);
        const std::uint64_t body = 4 + (extra ? extra->size() : 0) + below;
        bodySize[level] = static_cast<std::uint32_t>(body);
        below = 6 + body;
    }
    Bytes out;
    out.reserve(below);
    for (std::size_t level = 1; level <= depth; ++level) {
        AppendU16(out, static_cast<std::uint16_t>(kTagDefineSprite << 6 | 0x3F));
        AppendU32(out, bodySize[level]);
        AppendU16(out, static_cast<std::uint16_t>(level));
        AppendU16(out, 1);
        if (const Bytes* extra = extraAt(level))
            out.insert(out.end(), extra->begin(), extra->end());
    }
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

Bytes SwfMovieHeader(const SwfFileOptions& options)
{
    unsigned bits = options.rectBits;
    // With rectBits 0 the width is the widest any edge needs: xMax 11000 needs 15 bits, since 14
    // reach only 8191. A nonzero rectBits is written as given.
    if (bits == 0) {
        for (std::int32_t value : {options.xMin, options.xMax, options.yMin, options.yMax})
            bits = std::max(bits, SignedBitsNeeded(value));
    }
    BitWriter writer;
    writer.WriteBits(bits, 5);
    for (std::int32_t value : {options.xMin, options.xMax, options.yMin, options.yMax})
        writer.WriteSignedBits(value, bits);
    writer.WriteU16(options.frameRate);
    writer.WriteU16(options.frameCount);
    return writer.Bytes();
}

Bytes BuildSwf(const SwfTimeline& tags, const SwfFileOptions& options)
{
    Bytes body = SwfMovieHeader(options);
    body.insert(body.end(), tags.bytes().begin(), tags.bytes().end());

    Bytes file = {
        static_cast<std::uint8_t>(options.compressed ? 'C' : 'F'), 'W', 'S', options.version};
    // Unless overridden, the length counts the 8-byte header plus the uncompressed body, even when
    // the body is stored deflated.
    AppendU32(file, options.declaredLength.value_or(static_cast<std::uint32_t>(8 + body.size())));
    const Bytes stored = options.compressed ? Deflate(body) : body;
    file.insert(file.end(), stored.begin(), stored.end());
    return file;
}

Bytes Deflate(const Bytes& bytes, int level)
{
    // compressBound gives room for the worst case; compress2 writes the zlib format and sets size
    // to the bytes it used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

LzmaData CompressLzma(const Bytes& bytes, const ZwsOptions& options)
{
    lzma_options_lzma lzma{};
    if (lzma_lzma_preset(&lzma, options.preset))
        throw std::runtime_error("no such LZMA preset");
    lzma.dict_size = options.dictionary;
    // LZMA1 always writes the end marker; LZMA1EXT without the flag never.
    lzma_filter filters[] = {
        {options.endMarker ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &lzma},
        {LZMA_VLI_UNKNOWN, nullptr},
    };
    LzmaData out;
    out.properties.resize(5);
    // The five property bytes are always encoded from the LZMA1 filter, whichever filter does the
    // compressing.
    const lzma_filter propertiesOf = {LZMA_FILTER_LZMA1, &lzma};
    if (lzma_properties_encode(&propertiesOf, out.properties.data()) != LZMA_OK)
        throw std::runtime_error("lzma_properties_encode failed");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("lzma_raw_encoder failed");
    // The buffer starts a little above the input size and doubles whenever it fills, since
    // lzma_code returns LZMA_OK until it finishes with LZMA_STREAM_END.
    out.data.resize(bytes.size() + bytes.size() / 16 + 4096);
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        if (stream.total_out == out.data.size())
            out.data.resize(out.data.size() * 2);
        stream.next_out = out.data.data() + stream.total_out;
        stream.avail_out = out.data.size() - stream.total_out;
        result = lzma_code(&stream, LZMA_FINISH);
    }
    out.data.resize(stream.total_out);
    // The encoder is freed before the result is checked, so a failure throws without leaking it.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("lzma_code failed");
    return out;
}

Bytes ZwsFromPlain(const Bytes& fws, const ZwsOptions& options)
{
    // Requires at least 8 bytes; the plain file's 8-byte header stays out of the compressed
    // stream.
    LzmaData lzma = CompressLzma(Bytes(fws.begin() + 8, fws.end()), options);
    if (options.propertiesByte)
        lzma.properties[0] = *options.propertiesByte;
    // Keeps the first property byte and puts the given 32-bit value in place of the four bytes
    // after it.
    if (options.dictionaryField) {
        lzma.properties.resize(1);
        AppendU32(lzma.properties, *options.dictionaryField);
    }
    Bytes file = {'Z', 'W', 'S', fws[3], fws[4], fws[5], fws[6], fws[7]};
    AppendU32(file, options.streamLength.value_or(static_cast<std::uint32_t>(lzma.data.size())));
    return Joined({file, lzma.properties, lzma.data});
}

Bytes BuildZws(const SwfTimeline& tags, const SwfFileOptions& options, const ZwsOptions& zws)
{
    SwfFileOptions plain = options;
    // Built plain so its length field counts the uncompressed movie, which the ZWS header copies.
    plain.compressed = false;
    return ZwsFromPlain(BuildSwf(tags, plain), zws);
}

struct StreamedCwsWriter::Stream {
    z_stream zs{};

    ~Stream() { deflateEnd(&zs); }
};

StreamedCwsWriter::StreamedCwsWriter(
    const std::string& path, std::uint32_t declaredLength, const SwfFileOptions& options)
    : stream_(std::make_unique<Stream>())
    , out_(path, std::ios::binary | std::ios::trunc)
{
    if (deflateInit(&stream_->zs, Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    Bytes header = {'C', 'W', 'S', options.version};
    // The length is the caller's, because the streamed body's size is not known here; only these 8
    // bytes go out uncompressed.
    AppendU32(header, declaredLength);
    out_.write(reinterpret_cast<const char*>(header.data()), 8);
    Append(SwfMovieHeader(options));
}

StreamedCwsWriter::~StreamedCwsWriter() = default;

void StreamedCwsWriter::Append(const Bytes& bytes)
{
    Compress(bytes.data(), bytes.size(), false);
}

void StreamedCwsWriter::AppendZeros(std::uint64_t count)
{
    // Zeros go out in chunks of at most 1 MiB: 2.5 MiB is sent as 1, 1 and 0.5 MiB.
    const Bytes zeros(std::size_t{1} << 20, 0);
    while (count > 0) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
        Compress(zeros.data(), size, false);
        count -= size;
    }
}

void StreamedCwsWriter::Finish()
{
    // Flushes what deflate still holds. The destructor does not do this, so without Finish the
    // file lacks its tail.
    Compress(nullptr, 0, true);
    out_.close();
    if (!out_)
        throw std::runtime_error("cannot write the streamed movie");
}

void StreamedCwsWriter::Compress(const std::uint8_t* data, std::size_t size, bool last)
{
    z_stream& zs = stream_->zs;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    bodySize_ += size;
    std::uint8_t out[64 * 1024];
    int result;
    // Each pass writes what deflate produced into the 64 KiB buffer. A full buffer means more
    // output may be pending, and when finishing the loop runs until Z_STREAM_END.
    do {
        zs.next_out = out;
        zs.avail_out = sizeof out;
        result = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        out_.write(reinterpret_cast<const char*>(out),
            static_cast<std::streamsize>(sizeof out - zs.avail_out));
    } while (zs.avail_out == 0 || (last && result != Z_STREAM_END));
}

Bytes Projector(const Bytes& player, const Bytes& movie)
{
    Bytes file = player;
    file.insert(file.end(), movie.begin(), movie.end());
    // After the movie come a fixed four-byte marker and then the movie's length as four bytes, low
    // byte first.
    for (const std::uint8_t byte : {0x56, 0x34, 0x12, 0xFA})
        file.push_back(byte);
    const auto length = static_cast<std::uint32_t>(movie.size());
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(static_cast<std::uint8_t>(length >> shift));
    return file;
}

} // namespace wavelory::test
