#include "core/convert/SoundOutput.h"

#include "core/common/OutputBuffer.h"
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/AdtsFrameHeader.h"
#include "core/transcode/FlacSink.h"
#include "core/transcode/Mp3CopySink.h"
#include "core/transcode/OutputTags.h"
#include "core/transcode/SegmentedMp3Sink.h"
#include "core/transcode/StreamDecoders.h"
#include "core/transcode/WavSink.h"

#include <algorithm>
#include <array>
#include <limits>

namespace wavelory {
namespace {

bool IsMp3(FlashSoundFormat format)
{
    return format.codec == kFlashCodecMp3 || format.codec == kFlashCodecMp3At8k;
}

// Takes PCM and drops it, so that a decoder can be run only to learn what
// it yields.
class DiscardingSink final : public PcmSink {
public:
    bool Begin(const PcmFormat&) override { return true; }
    bool Write(std::span<const std::uint8_t>) override { return true; }
    bool Finish() override { return true; }
    WrittenSound Written() const override { return {}; }
};

// The data a WAV file may hold, less the room its tag is to take.
std::uint64_t WavDataRoom(const SoundOutput::Finishing& finishing)
{
    return finishing.tagged ? kWavMaxDataSize - kWavTagRoom : kWavMaxDataSize;
}

// The sink that makes a file of `target` (MP3, FLAC, else WAV) of the PCM
// of a sound. A long sound's MP3 or FLAC is encoded in segments that the
// share's threads may take; the file is the same whoever encodes them.
std::unique_ptr<PcmSink> SinkFor(
    File& file, OutputFormat target, int mp3Kbps, const SoundOutput::Finishing& finishing)
{
    switch (target) {
    case OutputFormat::Mp3: {
        return std::make_unique<SegmentedMp3Sink>(
            file, mp3Kbps, finishing.gapless, finishing.share);
    }
    case OutputFormat::Flac:
        return std::make_unique<FlacSink>(file, finishing.share);
    case OutputFormat::Wav:
    case OutputFormat::Aac:
        break;
    }
    return std::make_unique<WavSink>(file, WavDataRoom(finishing));
}

// The warnings of a decoder and of its sink, those that say something.
std::vector<std::string> WarningsOf(const StreamDecoder& decoder, const WrittenSound& written)
{
    std::vector<std::string> warnings;
    for (const std::string* warning : {&decoder.Warning(), &written.warning}) {
        if (!warning->empty())
            warnings.push_back(*warning);
    }
    return warnings;
}

} // namespace

// One way a sound goes into its file.
class SoundOutput::Route {
public:
    virtual ~Route() = default;
    virtual void Feed(const SoundPacket& packet) = 0;
    virtual std::optional<Written> Finish() = 0;
    virtual PendingFile& file() = 0;
    virtual bool NothingDecoded() const { return false; }
    virtual int WriteError() { return file().file().Error(); }
};

// MP3 copied as it came.
class SoundOutput::Copy final : public Route {
public:
    explicit Copy(PendingFile file)
        : file_(std::move(file))
        , sink_(file_.file())
    {
    }

    void Feed(const SoundPacket& packet) override { sink_.Append(packet.data); }

    std::optional<Written> Finish() override
    {
        if (!sink_.Finish())
            return std::nullopt;
        return Written{sink_.Written(), false, {}};
    }

    PendingFile& file() override { return file_; }

private:
    PendingFile file_;
    Mp3CopySink sink_;
};

// Decoded, then written by the sink of the target. Until the first PCM of an
// MP3 sound the bytes are also copied, so that a sound of which nothing
// decodes stays an MP3 file; any other sound of which nothing decodes
// becomes a WAV file without samples, and an AAC sound nothing.
class SoundOutput::Decode final : public Route {
public:
    Decode(PendingFile file, std::optional<PendingFile> copy, const SoundDescription& sound,
        OutputFormat target, int mp3Kbps, const Finishing& finishing, NellymoserNoise& noise)
        : file_(std::move(file))
        , copy_(std::move(copy))
        , sound_(sound)
        , target_(target)
        , sink_(SinkFor(file_.file(), target, mp3Kbps, finishing))
        , decoder_(MakeStreamDecoder(sound, *sink_, noise))
    {
        if (copy_)
            copySink_.emplace(copy_->file());
    }

    void Feed(const SoundPacket& packet) override
    {
        decoder_->FeedPacket(packet);
        if (!copySink_)
            return;
        if (decoder_->Decoded()) {
            copySink_.reset();
            copy_->Discard();
        } else {
            copySink_->Append(packet.data);
        }
    }

    std::optional<Written> Finish() override
    {
        switch (decoder_->Finish()) {
        case StreamResult::Finished: {
            const WrittenSound written = sink_->Written();
            return Written{
                written, target_ != OwnFormat(sound_.format), WarningsOf(*decoder_, written)};
        }
        case StreamResult::Failed:
            return std::nullopt;
        case StreamResult::NoAudio:
            break;
        }
        if (sound_.format.codec == kFlashCodecAac) {
            nothingDecoded_ = true;
            return std::nullopt;
        }
        if (copySink_) {
            if (!copySink_->Finish())
                return std::nullopt;
            keptCopy_ = true;
            return Written{copySink_->Written(), false, {}};
        }
        // The sink was never begun, so the file is still empty.
        WavSink wav(file_.file());
        if (!wav.Begin(PcmFormatOf(sound_)) || !wav.Finish())
            return std::nullopt;
        return Written{wav.Written(), false, {}};
    }

    PendingFile& file() override { return keptCopy_ ? *copy_ : file_; }
    bool NothingDecoded() const override { return nothingDecoded_; }
    int WriteError() override
    {
        const int error = file_.file().Error();
        return error != 0 || !copy_ ? error : copy_->file().Error();
    }

private:
    PendingFile file_;
    std::optional<PendingFile> copy_; // an MP3 sound's, until it decodes
    SoundDescription sound_;
    OutputFormat target_;
    std::unique_ptr<PcmSink> sink_;
    std::unique_ptr<StreamDecoder> decoder_;
    std::optional<Mp3CopySink> copySink_;
    bool keptCopy_ = false;
    bool nothingDecoded_ = false;
};

// AAC kept as it came: each raw frame behind an ADTS header made of the
// configuration, decoded on the side only to learn what the file holds. A
// configuration that ADTS cannot carry, when it is the first, has the sound
// decoded to WAV instead, with a warning; frames after a later one are left
// out. Nothing of it stays when nothing decodes.
class SoundOutput::KeepAac final : public Route {
public:
    KeepAac(PendingFile file, const Finishing& finishing)
        : file_(std::move(file))
        , wavDataRoom_(WavDataRoom(finishing))
        , out_(file_.file())
    {
    }

    void Feed(const SoundPacket& packet) override
    {
        if (packet.kind == SoundPacketKind::AacConfig)
            Configure(packet.data);
        else
            AddFrame(packet.data);
    }

    std::optional<Written> Finish() override
    {
        const StreamResult result = decoder_ ? decoder_->Finish() : StreamResult::NoAudio;
        out_.Flush();
        if (result != StreamResult::Finished || out_.Failed()) {
            nothingDecoded_ = result == StreamResult::NoAudio;
            return std::nullopt;
        }
        if (wav_) {
            return Written{wav_->Written(), true,
                {"the AAC configuration does not fit ADTS headers: the sound is saved decoded, "
                 "as WAV"}};
        }
        WrittenSound written;
        written.format = OutputFormat::Aac;
        written.sampleRate = decoder_->Format().sampleRate;
        written.channels = static_cast<std::uint16_t>(decoder_->Format().channels);
        written.bitsPerSample = 16;
        written.frames = decoder_->Frames();
        return Written{written, false, {}};
    }

    PendingFile& file() override { return file_; }
    bool NothingDecoded() const override { return nothingDecoded_; }

private:
    void Configure(std::span<const std::uint8_t> config)
    {
        if (!decoder_) {
            adts_ = AdtsParametersOf(config);
            if (adts_) {
                decoder_.emplace(discarding_);
            } else {
                wav_.emplace(file_.file(), wavDataRoom_);
                decoder_.emplace(*wav_);
            }
        } else if (!wav_) {
            adts_ = AdtsParametersOf(config);
        }
        decoder_->Configure(config);
    }

    void AddFrame(std::span<const std::uint8_t> frame)
    {
        if (!decoder_)
            return;
        if (!wav_) {
            if (!adts_ || frame.empty() || frame.size() > kAdtsMaxRawFrame)
                return;
            const std::array<std::uint8_t, 7> header = AdtsFrameHeader(
                adts_->profile, adts_->sampleRateIndex, adts_->channelConfig, frame.size());
            out_.Append(header);
            out_.Append(frame);
        }
        decoder_->Feed(frame);
    }

    PendingFile file_;
    std::uint64_t wavDataRoom_;
    DiscardingSink discarding_;
    std::optional<WavSink> wav_; // when ADTS cannot carry the first configuration
    std::optional<AacStreamDecoder> decoder_; // from the first configuration
    std::optional<AdtsParameters> adts_; // of the configuration in use
    OutputBuffer out_; // gathers the ADTS frames into large writes
    bool nothingDecoded_ = false;
};

ExtractedSound RecordOfWritten(const WrittenSound& written)
{
    ExtractedSound record;
    record.format = written.format;
    record.channels = written.channels;
    record.bitsPerSample = written.bitsPerSample;
    record.sampleRate = written.sampleRate;
    // Counts stop at the largest value rather than wrap around to a small one.
    record.sampleCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(written.frames, std::numeric_limits<std::uint32_t>::max()));
    return record;
}

std::string_view ExtensionOf(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Mp3:
        return ".mp3";
    case OutputFormat::Flac:
        return ".flac";
    case OutputFormat::Aac:
        return ".aac";
    case OutputFormat::Wav:
        break;
    }
    return ".wav";
}

OutputFormat SoundOutput::OwnFormat(FlashSoundFormat format)
{
    return IsMp3(format) ? OutputFormat::Mp3 : OutputFormat::Wav;
}

OutputFormat SoundOutput::OriginalFormat(FlashSoundFormat format)
{
    return format.codec == kFlashCodecAac ? OutputFormat::Aac : OwnFormat(format);
}

bool SoundOutput::Converts(FlashSoundFormat format)
{
    return format.IsSupported() || format.codec == kFlashCodecAac || IsMp3(format);
}

OutputFormat SoundOutput::TargetOf(const OutputChoice& choice, FlashSoundFormat format)
{
    return choice.original ? OriginalFormat(format) : choice.format;
}

std::unique_ptr<SoundOutput> SoundOutput::Open(const std::string& folder,
    const SoundDescription& sound, const OutputChoice& choice, const Finishing& finishing,
    NellymoserNoise& noise, int* error)
{
    int unused = 0;
    int& why = error ? *error : unused;
    why = 0;
    const FlashSoundFormat format = sound.format;
    if (!Converts(format))
        return nullptr;
    std::optional<PendingFile> file = PendingFile::Create(folder, PendingFile::Method::Best, &why);
    if (!file)
        return nullptr;

    const OutputFormat target = TargetOf(choice, format);
    std::unique_ptr<Route> route;
    if (format.codec == kFlashCodecAac && target == OutputFormat::Aac) {
        route = std::make_unique<KeepAac>(std::move(*file), finishing);
    } else if (IsMp3(format) && target == OutputFormat::Mp3) {
        route = std::make_unique<Copy>(std::move(*file));
    } else {
        std::optional<PendingFile> copy;
        if (IsMp3(format)) {
            copy = PendingFile::Create(folder, PendingFile::Method::Best, &why);
            if (!copy)
                return nullptr;
        }
        route = std::make_unique<Decode>(
            std::move(*file), std::move(copy), sound, target, choice.mp3Kbps, finishing, noise);
    }
    return std::unique_ptr<SoundOutput>(new SoundOutput(std::move(route)));
}

SoundOutput::SoundOutput(std::unique_ptr<Route> route)
    : route_(std::move(route))
{
}

SoundOutput::~SoundOutput() = default;

void SoundOutput::Feed(const SoundPacket& packet)
{
    route_->Feed(packet);
}

std::optional<SoundOutput::Written> SoundOutput::Finish()
{
    return route_->Finish();
}

bool SoundOutput::NothingDecoded() const
{
    return route_->NothingDecoded();
}

int SoundOutput::WriteError() const
{
    return route_->WriteError();
}

PendingFile SoundOutput::TakeFile()
{
    return std::move(route_->file());
}

} // namespace wavelory
