#include "core/swf/SwfBodySource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <lzma.h>
#include <new>
#include <zlib.h>

namespace wavelory {

std::size_t SwfBodySource::Read(std::uint8_t* out, std::size_t max)
{
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(max, remaining_));
    if (wanted == 0)
        return 0;
    const std::size_t got = ReadMore(out, wanted);
    remaining_ -= got;
    return got;
}

std::size_t SwfPlainBody::ReadMore(std::uint8_t* out, std::size_t max)
{
    const std::optional<std::size_t> got = file_.Read(out, max);
    if (!got) {
        SetReadFailed(file_.Error());
        return 0;
    }
    return *got;
}

struct SwfZlibBody::Inflater {
    z_stream stream{};
    std::unique_ptr<Bytef[]> input;
    std::size_t inputChunk = 0;

    ~Inflater() { inflateEnd(&stream); }
};

std::unique_ptr<SwfZlibBody> SwfZlibBody::Create(
    File file, std::uint64_t limit, std::size_t inputChunk)
{
    auto inflater = std::unique_ptr<Inflater>(new (std::nothrow) Inflater);
    if (!inflater)
        return nullptr;
    inflater->input.reset(new (std::nothrow) Bytef[inputChunk]);
    inflater->inputChunk = inputChunk;
    // inflateEnd on a stream that was never set up is harmless: it refuses it.
    if (!inflater->input || inflateInit(&inflater->stream) != Z_OK)
        return nullptr;
    return std::unique_ptr<SwfZlibBody>(
        new (std::nothrow) SwfZlibBody(std::move(file), limit, std::move(inflater)));
}

SwfZlibBody::SwfZlibBody(File file, std::uint64_t limit, std::unique_ptr<Inflater> inflater)
    : SwfBodySource(limit)
    , file_(std::move(file))
    , inflater_(std::move(inflater))
{
}

SwfZlibBody::~SwfZlibBody() = default;

std::size_t SwfZlibBody::ReadMore(std::uint8_t* out, std::size_t max)
{
    z_stream& zs = inflater_->stream;
    const uInt room = static_cast<uInt>(std::min<std::size_t>(max, UINT_MAX));
    zs.next_out = out;
    zs.avail_out = room;
    // Some calls only take input (the stream header, block headers): go on
    // until a byte comes out or the stream is over.
    while (!ended_ && zs.avail_out == room) {
        if (zs.avail_in == 0 && !inputEnded_) {
            const std::optional<std::size_t> got =
                file_.Read(inflater_->input.get(), inflater_->inputChunk);
            if (!got) {
                SetReadFailed(file_.Error());
                ended_ = true;
                break;
            }
            inputEnded_ = *got < inflater_->inputChunk;
            zs.next_in = inflater_->input.get();
            zs.avail_in = static_cast<uInt>(*got);
        }
        // Once the input is used up, inflate is still asked: a cut stream
        // may hold the rest of a match that did not fit in the last output.
        const uInt inputBefore = zs.avail_in;
        const uInt outputBefore = zs.avail_out;
        const int result = inflate(&zs, Z_NO_FLUSH);
        // Damage ends the body where it stands; what inflated before it,
        // in this call too, is kept.
        if (result == Z_STREAM_END) {
            ended_ = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            ended_ = true;
            SetDamaged();
        } else if (zs.avail_out == outputBefore && zs.avail_in == inputBefore && inputEnded_) {
            ended_ = true; // the stream was cut off: what came out is kept
        }
    }
    return room - zs.avail_out;
}

namespace {

// In front of an LZMA body's data: the stream's length, then the properties
// (the lc, lp and pb byte and the dictionary size).
constexpr std::size_t kLzmaLengthField = 4;
constexpr std::size_t kLzmaProperties = 5;

} // namespace

struct SwfLzmaBody::Decoder {
    lzma_stream stream{}; // all zero, as LZMA_STREAM_INIT
    lzma_options_lzma options{};
    std::unique_ptr<std::uint8_t[]> input;
    std::size_t inputChunk = 0;

    ~Decoder() { lzma_end(&stream); } // harmless on a stream never set up
};

std::unique_ptr<SwfLzmaBody> SwfLzmaBody::Create(
    File file, std::uint64_t limit, std::size_t inputChunk)
{
    auto decoder = std::unique_ptr<Decoder>(new (std::nothrow) Decoder);
    if (!decoder)
        return nullptr;
    decoder->input.reset(new (std::nothrow) std::uint8_t[inputChunk]);
    decoder->inputChunk = inputChunk;
    if (!decoder->input)
        return nullptr;
    return std::unique_ptr<SwfLzmaBody>(
        new (std::nothrow) SwfLzmaBody(std::move(file), limit, std::move(decoder)));
}

SwfLzmaBody::SwfLzmaBody(File file, std::uint64_t limit, std::unique_ptr<Decoder> decoder)
    : SwfBodySource(limit)
    , file_(std::move(file))
    , limit_(limit)
    , decoder_(std::move(decoder))
{
}

SwfLzmaBody::~SwfLzmaBody() = default;

bool SwfLzmaBody::Start()
{
    std::array<std::uint8_t, kLzmaLengthField + kLzmaProperties> fields{};
    const std::optional<std::size_t> got = file_.Read(fields.data(), fields.size());
    if (!got) {
        SetReadFailed(file_.Error());
        return false;
    }
    if (*got < fields.size())
        return false; // cut off before the data: nothing comes out
    // The stream's length is not needed: the data ends where the file or
    // its end marker says, and the declared length caps what comes out.
    lzma_filter filters[] = {
        {LZMA_FILTER_LZMA1, nullptr},
        {LZMA_VLI_UNKNOWN, nullptr},
    };
    const lzma_ret decoded = lzma_properties_decode(
        &filters[0], nullptr, fields.data() + kLzmaLengthField, kLzmaProperties);
    if (decoded != LZMA_OK) {
        if (decoded == LZMA_MEM_ERROR)
            SetReadFailed(ENOMEM);
        else
            SetDamaged(); // lc + lp over 4, or a byte past the largest lc, lp and pb
        return false;
    }
    decoder_->options = *static_cast<const lzma_options_lzma*>(filters[0].options);
    std::free(filters[0].options);
    filters[0].options = &decoder_->options;
    // A hostile dictionary size costs no more than the body can use.
    std::uint32_t& dictionary = decoder_->options.dict_size;
    dictionary = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({dictionary, limit_, std::uint64_t{kMaxDictionary}}));
    dictionary = std::max<std::uint32_t>(dictionary, LZMA_DICT_SIZE_MIN);
    // The raw decoder takes no memory limit of its own: it is checked here.
    decoderMemory_ = lzma_raw_decoder_memusage(filters);
    if (decoderMemory_ > kMemoryLimit) {
        SetReadFailed(ENOMEM);
        return false;
    }
    const lzma_ret started = lzma_raw_decoder(&decoder_->stream, filters);
    if (started != LZMA_OK) {
        if (started == LZMA_MEM_ERROR)
            SetReadFailed(ENOMEM);
        else
            SetDamaged();
        return false;
    }
    return true;
}

std::size_t SwfLzmaBody::ReadMore(std::uint8_t* out, std::size_t max)
{
    if (!started_) {
        started_ = true;
        ended_ = !Start();
    }
    lzma_stream& ls = decoder_->stream;
    ls.next_out = out;
    ls.avail_out = max;
    // Some calls only take input: go on until a byte comes out or the
    // stream is over.
    while (!ended_ && ls.avail_out == max) {
        if (ls.avail_in == 0 && !inputEnded_) {
            const std::optional<std::size_t> got =
                file_.Read(decoder_->input.get(), decoder_->inputChunk);
            if (!got) {
                SetReadFailed(file_.Error());
                ended_ = true;
                break;
            }
            inputEnded_ = *got < decoder_->inputChunk;
            ls.next_in = decoder_->input.get();
            ls.avail_in = *got;
        }
        const std::size_t outputBefore = ls.avail_out;
        // Without an end marker a stream ends as a cut one does, where the
        // declared length does not end it first (its last bytes can decode
        // to a few more than were stored). Once the input has run out the
        // decoder is still called: the last match can have more bytes to
        // give than the output had room for.
        const lzma_ret result = lzma_code(&ls, LZMA_RUN);
        if (result == LZMA_STREAM_END) {
            ended_ = true; // the end marker
        } else if (result != LZMA_OK && result != LZMA_BUF_ERROR) {
            // Damage ends the body where it stands; what came out before it,
            // in this call too, is kept.
            ended_ = true;
            if (result == LZMA_MEM_ERROR)
                SetReadFailed(ENOMEM);
            else
                SetDamaged();
        } else if (ls.avail_in == 0 && inputEnded_ && ls.avail_out == outputBefore) {
            ended_ = true; // the data ends here: keep what came out
        }
    }
    return max - ls.avail_out;
}

std::unique_ptr<SwfBodySource> OpenSwfBody(
    File file, const SwfFileHeader& header, std::uint64_t limit)
{
    // A probe wants only the first bytes of the body.
    const bool small = limit < SwfZlibBody::kSmallInputChunk;
    switch (header.compression) {
    case SwfCompression::Zlib:
        return SwfZlibBody::Create(std::move(file), limit,
            small ? SwfZlibBody::kSmallInputChunk : SwfZlibBody::kInputChunk);
    case SwfCompression::Lzma:
        return SwfLzmaBody::Create(std::move(file), limit,
            small ? SwfLzmaBody::kSmallInputChunk : SwfLzmaBody::kInputChunk);
    case SwfCompression::None:
        break;
    }
    return std::unique_ptr<SwfBodySource>(new (std::nothrow) SwfPlainBody(std::move(file), limit));
}

} // namespace wavelory
