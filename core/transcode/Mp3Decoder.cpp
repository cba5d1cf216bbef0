#include "core/common/File.h"
#include "core/transcode/AudioDecoder.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <mpg123.h>
#include <utility>

namespace wavelory {
namespace {

constexpr int kOutputEncoding = MPG123_ENC_SIGNED_16;

// mpg123 reads through our File, so it sees only regular files and 64-bit
// offsets like every other reader of the program. The offset is kept here.
struct Input {
    File file;
    std::uint64_t offset = 0;
};

mpg123_ssize_t ReadCallback(void* handle, void* buffer, size_t size)
{
    Input& input = *static_cast<Input*>(handle);
    const std::optional<std::size_t> got = input.file.ReadAt(input.offset, buffer, size);
    if (!got) {
        errno = EIO;
        return -1;
    }
    input.offset += *got;
    return static_cast<mpg123_ssize_t>(*got);
}

off_t SeekCallback(void* handle, off_t offset, int whence)
{
    Input& input = *static_cast<Input*>(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<std::int64_t>(input.offset);
    } else if (whence == SEEK_END) {
        const std::optional<std::uint64_t> size = input.file.Size();
        if (!size)
            return -1;
        base = static_cast<std::int64_t>(*size);
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // base is never negative, so only a positive offset can overflow.
    if (offset > 0 ? offset > std::numeric_limits<std::int64_t>::max() - base : base + offset < 0)
        return -1;
    input.offset = static_cast<std::uint64_t>(base + offset);
    return static_cast<off_t>(input.offset);
}

class Mp3Decoder final : public AudioDecoder {
public:
    ~Mp3Decoder() override
    {
        if (handle_)
            mpg123_delete(handle_); // closes the stream too
    }

    bool Open(const std::string& path)
    {
        std::optional<File> file = File::OpenForReading(path);
        if (!file)
            return false;
        input_.file = std::move(*file);
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_)
            return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Every rate and both channel counts, so that the stream comes out
        // at its own rate and channels: with a narrower table mpg123
        // resamples or duplicates channels without saying so.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, kOutputEncoding);

        if (mpg123_replace_reader_handle(handle_, ReadCallback, SeekCallback, nullptr) !=
                MPG123_OK ||
            mpg123_open_handle(handle_, &input_) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK ||
            encoding != kOutputEncoding || rate <= 0 || channels < 1 || channels > 2)
            return false;
        // A stream whose later frames change rate or channels keeps the
        // first frames' format: mpg123 converts them rather than switch the
        // output in the middle of a file.
        mpg123_format_none(handle_);
        mpg123_format(handle_, rate, channels, kOutputEncoding);

        // Without a header frame the length is an estimate until every
        // frame has been looked at.
        if (mpg123_scan(handle_) != MPG123_OK)
            return false;
        const off_t samples = mpg123_length(handle_);
        if (samples <= 0)
            return false;
        format_.sampleRate = static_cast<std::uint32_t>(rate);
        format_.channelCount = static_cast<unsigned>(channels);
        format_.bitsPerSample = 16;
        format_.length = static_cast<std::uint64_t>(samples) * static_cast<unsigned>(channels) * 2;
        return true;
    }

private:
    std::size_t DecodeFrames(void* out, std::size_t maxFrames) override
    {
        const std::size_t frameBytes = std::size_t{format_.channelCount} * 2;
        auto* bytes = static_cast<unsigned char*>(out);
        std::size_t filled = 0;
        const std::size_t wanted = maxFrames * frameBytes;
        while (!ended_ && filled < wanted) {
            size_t done = 0;
            const int result = mpg123_read(handle_, bytes + filled, wanted - filled, &done);
            // The last bytes can come together with MPG123_DONE.
            filled += done;
            if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && done > 0))
                continue;
            if (result != MPG123_OK || done == 0)
                ended_ = true; // the end, or a decoding error: both end the stream
        }
        return filled / frameBytes;
    }

    Input input_;
    mpg123_handle* handle_ = nullptr;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenMp3Decoder(const std::string& path)
{
    auto decoder = std::make_unique<Mp3Decoder>();
    if (!decoder->Open(path))
        return nullptr;
    return decoder;
}

} // namespace wavelory
