// The streaming movie reader: probe, open and a whole walk, and the walk
// that lists the sounds. The consumer
// checks what every consumer relies on: sprites open and close in pairs,
// never deeper than the limit, names within their bound, and every span it
// is given can be read.
#include "core/common/ProgressSink.h"
#include "core/convert/SwfSoundList.h"
#include "core/swf/SwfReader.h"
#include "core/transcode/AudioLibraries.h"
#include "fuzz/FuzzFiles.h"

#include <cstdlib>

namespace {

using namespace wavelory;

class CheckingConsumer final : public SwfSoundConsumer {
public:
    void OnEventSound(std::uint16_t, const SoundDescription&, const SoundPacket& packet) override
    {
        Touch(packet.data);
    }
    void OnStreamHead(const SoundDescription&) override { }
    void OnStreamBlock(const SoundPacket& packet) override { Touch(packet.data); }
    void OnSpriteBegin(std::uint16_t) override
    {
        if (++depth_ > SwfReader::kMaxSpriteDepth)
            std::abort();
    }
    void OnSpriteEnd(bool) override
    {
        if (depth_-- == 0)
            std::abort();
    }
    void OnSymbolName(SwfNameTag, std::uint16_t, std::string_view name) override
    {
        if (name.size() > kMaxSwfSymbolNameBytes)
            std::abort();
        Touch({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    }
    bool WantsBinaryData() const override { return true; }
    void OnBinaryData(std::uint16_t, std::span<const std::uint8_t> data) override { Touch(data); }

    unsigned depth() const { return depth_; }
    std::uint8_t sum() const { return sum_; }

private:
    void Touch(std::span<const std::uint8_t> bytes)
    {
        for (const std::uint8_t byte : bytes)
            sum_ = static_cast<std::uint8_t>(sum_ + byte);
    }

    unsigned depth_ = 0;
    std::uint8_t sum_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The list counts samples by running the decoders.
    static const bool started = StartAudioLibraries();
    (void)started;
    const std::string path = fuzz::WriteInput("movie.swf", data, size);
    (void)SwfReader::Probe(path);
    std::optional<SwfReader> reader = SwfReader::Open(path);
    if (reader) {
        CheckingConsumer consumer;
        NullProgressSink progress;
        reader->Walk(consumer, progress);
        if (consumer.depth() != 0)
            std::abort();
        // Beyond the window only a held tag body, which the file must hold.
        if (reader->HeldBytesCapacity() > SwfBodyCursor::kWindowSize + 2 * (size + 1032 * size))
            std::abort();
        NullProgressSink listProgress;
        (void)ListSwfSounds(path, listProgress);
    }
    fuzz::ClearWorkFolder();
    return 0;
}
