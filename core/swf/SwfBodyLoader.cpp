#include "core/swf/SwfBodyLoader.h"

#include <algorithm>
#include <memory>
#include <zlib.h>

namespace wavelory {
namespace {

// Input is read in chunks of this size; small enough to stay in cache while
// inflate works on it, large enough to keep system calls rare.
constexpr std::size_t kInflateInputChunk = 256 * 1024;
// When only the first bytes of the body are wanted (a probe), the start of
// the stream is enough, so the file is read in small chunks.
constexpr std::size_t kSmallInputChunk = 4 * 1024;
// Output room given before the first inflate call: the body is usually larger
// than the compressed file, but a hostile header must not decide the size.
constexpr std::uint64_t kMinInitialOutput = 1024 * 1024;
constexpr std::uint64_t kInitialOutputPerInputByte = 4;

struct InflateStream {
    z_stream stream{};
    bool ready = false;

    ~InflateStream()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

} // namespace

std::optional<std::uint64_t> ReadPlainBody(File& file, std::uint64_t maxBytes, ByteBuffer& buffer)
{
    const std::optional<std::uint64_t> fileSize = file.Size();
    if (!fileSize)
        return std::nullopt;
    const std::uint64_t start = buffer.size();
    // The file may hold less than the header claims; only what is there is
    // allocated.
    const std::uint64_t present =
        *fileSize > kSwfFileHeaderSize ? *fileSize - kSwfFileHeaderSize : 0;
    const std::uint64_t wanted = std::min(maxBytes, present);
    if (wanted > SIZE_MAX - start || !buffer.Resize(static_cast<std::size_t>(start + wanted)))
        return std::nullopt;
    const std::optional<std::size_t> got =
        file.Read(buffer.data() + start, static_cast<std::size_t>(wanted));
    if (!got)
        return std::nullopt;
    if (*got < wanted && !buffer.Resize(static_cast<std::size_t>(start + *got)))
        return std::nullopt;
    return *got;
}

std::optional<std::uint64_t> InflateBody(File& file, std::uint64_t maxBytes, ByteBuffer& buffer)
{
    const std::optional<std::uint64_t> fileSize = file.Size();
    if (!fileSize)
        return std::nullopt;
    const std::uint64_t inputSize =
        *fileSize > kSwfFileHeaderSize ? *fileSize - kSwfFileHeaderSize : 0;
    const std::size_t chunkSize =
        maxBytes < kSmallInputChunk ? kSmallInputChunk : kInflateInputChunk;
    const std::unique_ptr<Bytef[]> input(new (std::nothrow) Bytef[chunkSize]);
    if (!input)
        return std::nullopt;

    InflateStream inflater;
    if (inflateInit(&inflater.stream) != Z_OK)
        return std::nullopt;
    inflater.ready = true;
    z_stream& zs = inflater.stream;

    const std::uint64_t start = buffer.size();
    std::uint64_t capacity =
        std::min(maxBytes, std::max(kMinInitialOutput, inputSize * kInitialOutputPerInputByte));
    std::uint64_t produced = 0;
    if (capacity > SIZE_MAX - start || !buffer.Resize(static_cast<std::size_t>(start + capacity)))
        return std::nullopt;

    bool inputEnded = false;
    while (produced < maxBytes) {
        if (zs.avail_in == 0 && !inputEnded) {
            const std::optional<std::size_t> got = file.Read(input.get(), chunkSize);
            if (!got)
                return std::nullopt;
            inputEnded = *got < chunkSize;
            zs.next_in = input.get();
            zs.avail_in = static_cast<uInt>(*got);
        }
        if (zs.avail_in == 0 && inputEnded)
            break; // the stream was cut off: keep what came out
        if (produced == capacity) {
            capacity = std::min(maxBytes, capacity * 2);
            if (capacity > SIZE_MAX - start ||
                !buffer.Resize(static_cast<std::size_t>(start + capacity)))
                return std::nullopt;
        }
        const std::uint64_t room = std::min<std::uint64_t>(capacity - produced, UINT32_MAX);
        zs.next_out = buffer.data() + start + produced;
        zs.avail_out = static_cast<uInt>(room);
        const uInt inputBefore = zs.avail_in;
        const int result = inflate(&zs, Z_NO_FLUSH);
        const std::uint64_t output = room - zs.avail_out;
        produced += output;
        if (result == Z_STREAM_END)
            break;
        if (output == 0 && zs.avail_in == inputBefore && inputEnded)
            break; // nothing moves any more
        // Damage in the stream ends the body where it stands; the movie keeps
        // whatever inflated before it.
        if (result != Z_OK && result != Z_BUF_ERROR)
            break;
    }

    if (!buffer.Resize(static_cast<std::size_t>(start + produced)))
        return std::nullopt;
    return produced;
}

} // namespace wavelory
