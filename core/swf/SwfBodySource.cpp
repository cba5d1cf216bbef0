#include "core/swf/SwfBodySource.h"

#include <algorithm>
#include <climits>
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
        if (zs.avail_in == 0 && inputEnded_) {
            ended_ = true; // the stream was cut off: keep what came out
            break;
        }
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
        } else if (zs.avail_out == outputBefore && zs.avail_in == inputBefore && inputEnded_)
            ended_ = true; // nothing moves any more
    }
    return room - zs.avail_out;
}

std::unique_ptr<SwfBodySource> OpenSwfBody(
    File file, const SwfFileHeader& header, std::uint64_t limit)
{
    if (!header.compressed)
        return std::unique_ptr<SwfBodySource>(
            new (std::nothrow) SwfPlainBody(std::move(file), limit));
    const std::size_t chunk = limit < SwfZlibBody::kSmallInputChunk ? SwfZlibBody::kSmallInputChunk
                                                                    : SwfZlibBody::kInputChunk;
    return SwfZlibBody::Create(std::move(file), limit, chunk);
}

} // namespace wavelory
