#include "core/convert/SoundOutput.h"

#include "core/codecs/SoundFileWriter.h"
#include "core/codecs/WavFile.h"
#include "core/common/OutputBuffer.h"
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/AdtsFrameHeader.h"
#include "core/transcode/FlacSink.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"
#include "core/transcode/Wav16Sink.h"

#include <algorithm>
#include <array>

namespace wavelory {
namespace {

bool IsMp3(FlashSoundFormat format)
{
    return format.codec == kFlashCodecMp3 || format.codec == kFlashCodecMp3At8k;
}

PcmFormat PcmOf(FlashSoundFormat format)
{
    PcmFormat pcm;
    pcm.sampleRate = format.SampleRate();
    pcm.channels = format.OutputChannels();
    pcm.bitsPerSample = format.OutputBitsPerSample();
    return pcm;
}

// Takes PCM and drops it: the decoder in front of it counts the frames, as a
// player reading the file back would.
class DiscardingSink final : public PcmSink {
public:
    bool Begin(const PcmFormat&) override { return true; }
    bool Write(std::span<const std::uint8_t>) override { return true; }
    bool Finish() override { return true; }
};

SoundOutput::Written Measured(OutputFormat format, bool converted, std::uint32_t sampleRate,
    std::uint16_t bitsPerSample, unsigned channels, std::uint64_t frames,
    std::optional<std::uint64_t> sourceFrames)
{
    SoundOutput::Written written;
    written.format = format;
    written.converted = converted;
    if (frames != 0) {
        written.sampleRate = sampleRate;
        written.bitsPerSample = bitsPerSample;
        written.channels = static_cast<std::uint16_t>(channels);
        written.frames = frames;
    }
    written.sourceFrames = sourceFrames;
    return written;
}

// The sink that makes a file of `target` (MP3, FLAC, else WAV) of PCM.
std::unique_ptr<PcmSink> SinkFor(File& file, OutputFormat target, int mp3Kbps)
{
    switch (target) {
    case OutputFormat::Mp3:
        return std::make_unique<Mp3Sink>(file, mp3Kbps);
    case OutputFormat::Flac:
        return std::make_unique<FlacSink>(file);
    case OutputFormat::Wav:
    case OutputFormat::Aac:
        break;
    }
    return std::make_unique<Wav16Sink>(file);
}

// What a finished sink of SinkFor wrote, of PCM that decoded to
// `decodedFrames` at `decodedRate`.
SoundOutput::Written Encoded(const PcmSink& sink, OutputFormat target, int mp3Kbps,
    std::uint32_t decodedRate, std::uint64_t decodedFrames)
{
    if (target == OutputFormat::Mp3) {
        const auto& mp3 = static_cast<const Mp3Sink&>(sink);
        SoundOutput::Written written =
            Measured(OutputFormat::Mp3, true, static_cast<std::uint32_t>(mp3.OutputRate()), 16,
                mp3.Channels(), mp3.EncodedSamples(), decodedFrames);
        if (mp3Kbps != 0 && mp3.Kbps() != mp3Kbps) {
            written.warning = std::to_string(mp3Kbps) + " kbit/s does not suit MP3 at " +
                std::to_string(mp3.OutputRate()) + " Hz: " + std::to_string(mp3.Kbps()) +
                " kbit/s is used";
        }
        return written;
    }
    if (target == OutputFormat::Flac) {
        const auto& flac = static_cast<const FlacSink&>(sink);
        return Measured(OutputFormat::Flac, true, decodedRate, 16, flac.Channels(), decodedFrames,
            decodedFrames);
    }
    const auto& wav = static_cast<const Wav16Sink&>(sink);
    return Measured(
        OutputFormat::Wav, true, decodedRate, 16, wav.Channels(), decodedFrames, decodedFrames);
}

} // namespace

// One way a sound goes into its file.
class SoundOutput::Route {
public:
    virtual ~Route() = default;
    virtual void AppendBytes(std::span<const std::uint8_t>) { }
    virtual void AppendAdpcm(BitSource&, std::uint32_t) { }
    virtual void AppendAdpcmUntilEnd(BitSource&) { }
    virtual void AppendNellymoser(std::span<const std::uint8_t>) { }
    virtual void AppendG711(std::span<const std::uint8_t>) { }
    virtual void AppendSpeex(std::span<const std::uint8_t>) { }
    virtual void AppendAacConfig(std::span<const std::uint8_t>) { }
    virtual void AppendAacFrame(std::span<const std::uint8_t>) { }
    virtual std::optional<Written> Finish() = 0;
    virtual PendingFile& file() = 0;
    virtual bool NothingDecoded() const { return false; }
    virtual int WriteError() { return file().file().Error(); }
};

// The sound in its own format: MP3 copied, PCM in a WAV file.
class SoundOutput::Store final : public Route {
public:
    Store(PendingFile file, FlashSoundFormat format, NellymoserNoise& noise, bool measure)
        : file_(std::move(file))
        , format_(format)
        , writer_(IsMp3(format) ? SoundFileWriter::CopyInto(file_.file())
                                : SoundFileWriter::WavInto(file_.file(), format, noise))
    {
        if (measure && IsMp3(format))
            measure_.emplace(discarding_);
    }

    bool Ready() const { return writer_ != nullptr; }

    void AppendBytes(std::span<const std::uint8_t> bytes) override
    {
        writer_->AppendBytes(bytes);
        if (measure_)
            measure_->Feed(bytes);
    }
    void AppendAdpcm(BitSource& source, std::uint32_t frames) override
    {
        writer_->AppendAdpcm(source, frames);
    }
    void AppendAdpcmUntilEnd(BitSource& source) override { writer_->AppendAdpcmUntilEnd(source); }
    void AppendNellymoser(std::span<const std::uint8_t> bytes) override
    {
        writer_->AppendNellymoser(bytes);
    }
    void AppendG711(std::span<const std::uint8_t> codes) override { writer_->AppendG711(codes); }
    void AppendSpeex(std::span<const std::uint8_t> packet) override
    {
        writer_->AppendSpeex(packet);
    }

    std::optional<Written> Finish() override
    {
        if (!writer_->Finish())
            return std::nullopt;
        if (IsMp3(format_)) {
            if (!measure_)
                return Measured(OutputFormat::Mp3, false, 0, 0, 0, 0, std::nullopt);
            measure_->Finish();
            const std::uint64_t frames = measure_->Decoded() ? measure_->Frames() : 0;
            return Measured(OutputFormat::Mp3, false, measure_->Format().sampleRate, 16,
                measure_->Format().channels, frames, frames);
        }
        const std::optional<std::uint64_t> size = file_.file().Size();
        if (!size)
            return std::nullopt;
        const PcmFormat pcm = PcmOf(format_);
        const std::uint64_t data = *size > kWavHeaderSize ? *size - kWavHeaderSize : 0;
        const std::uint64_t frames = data / pcm.FrameBytes();
        return Measured(OutputFormat::Wav, false, pcm.sampleRate,
            static_cast<std::uint16_t>(pcm.bitsPerSample), pcm.channels, frames, frames);
    }

    PendingFile& file() override { return file_; }

private:
    PendingFile file_;
    FlashSoundFormat format_;
    std::unique_ptr<SoundFileWriter> writer_;
    DiscardingSink discarding_;
    std::optional<Mp3StreamDecoder> measure_;
};

// PCM, ADPCM, Nellymoser, G.711 and Speex decoded and encoded to MP3 or
// FLAC. A sound with no whole frame of samples stays a WAV file of what it
// holds.
class SoundOutput::EncodePcm final : public Route, private ByteSink {
public:
    EncodePcm(PendingFile file, FlashSoundFormat format, NellymoserNoise& noise,
        OutputFormat target, int mp3Kbps)
        : file_(std::move(file))
        , format_(format)
        , target_(target)
        , mp3Kbps_(mp3Kbps)
        , sink_(SinkFor(file_.file(), target, mp3Kbps))
        , decoder_(*sink_, PcmOf(format))
        , data_(*this, format, &noise)
    {
    }

    void AppendBytes(std::span<const std::uint8_t> bytes) override { data_.AppendBytes(bytes); }
    void AppendAdpcm(BitSource& source, std::uint32_t frames) override
    {
        data_.AppendAdpcm(source, frames);
    }
    void AppendAdpcmUntilEnd(BitSource& source) override { data_.AppendAdpcmUntilEnd(source); }
    void AppendNellymoser(std::span<const std::uint8_t> bytes) override
    {
        data_.AppendNellymoser(bytes);
    }
    void AppendG711(std::span<const std::uint8_t> codes) override { data_.AppendG711(codes); }
    void AppendSpeex(std::span<const std::uint8_t> packet) override { data_.AppendSpeex(packet); }

    std::optional<Written> Finish() override
    {
        data_.Finish();
        switch (decoder_.Finish()) {
        case StreamResult::Finished:
            return Encoded(*sink_, target_, mp3Kbps_, format_.SampleRate(), decoder_.Frames());
        case StreamResult::Failed:
            return std::nullopt;
        case StreamResult::NoAudio:
            break;
        }
        // Less than one frame: the WAV file holds those bytes and no sample.
        File& out = file_.file();
        const PcmFormat pcm = PcmOf(format_);
        if (!WriteWavHeader(out, pcm.channels == 2, static_cast<std::uint16_t>(pcm.bitsPerSample),
                pcm.sampleRate) ||
            !out.Write(head_.data(), headBytes_) || !CompleteWavFile(out))
            return std::nullopt;
        return Measured(OutputFormat::Wav, false, 0, 0, 0, 0, 0);
    }

    PendingFile& file() override { return file_; }

private:
    void Append(std::span<const std::uint8_t> bytes) override
    {
        const std::size_t keep = std::min(bytes.size(), head_.size() - headBytes_);
        std::copy_n(bytes.begin(), keep, head_.begin() + static_cast<std::ptrdiff_t>(headBytes_));
        headBytes_ += keep;
        decoder_.Feed(bytes);
    }
    bool Failed() const override { return false; }

    PendingFile file_;
    FlashSoundFormat format_;
    OutputFormat target_;
    int mp3Kbps_;
    std::unique_ptr<PcmSink> sink_;
    PcmStreamDecoder decoder_;
    // The first bytes, all a sound holds when it has no whole frame.
    std::array<std::uint8_t, 4> head_{};
    std::size_t headBytes_ = 0;
    SoundDataWriter data_;
};

// MP3 decoded to a 16-bit WAV or FLAC file. Until the first frame decodes
// the bytes are also copied, so a sound of which nothing decodes stays an
// MP3 file.
class SoundOutput::DecodeMp3 final : public Route {
public:
    DecodeMp3(PendingFile file, PendingFile copy, OutputFormat target)
        : file_(std::move(file))
        , copy_(std::move(copy))
        , target_(target)
        , sink_(SinkFor(file_.file(), target, 0))
        , decoder_(*sink_)
        , copyWriter_(SoundFileWriter::CopyInto(copy_.file()))
    {
    }

    void AppendBytes(std::span<const std::uint8_t> bytes) override
    {
        decoder_.Feed(bytes);
        if (!copyWriter_)
            return;
        if (decoder_.Decoded()) {
            copyWriter_.reset();
            copy_.Discard();
        } else {
            copyWriter_->AppendBytes(bytes);
        }
    }

    std::optional<Written> Finish() override
    {
        switch (decoder_.Finish()) {
        case StreamResult::Finished:
            return Encoded(*sink_, target_, 0, decoder_.Format().sampleRate, decoder_.Frames());
        case StreamResult::Failed:
            return std::nullopt;
        case StreamResult::NoAudio:
            break;
        }
        if (!copyWriter_ || !copyWriter_->Finish())
            return std::nullopt;
        decoded_ = false;
        // Kept as it came, as an MP3 that is not decoded is.
        return Measured(OutputFormat::Mp3, false, 0, 0, 0, 0, std::nullopt);
    }

    PendingFile& file() override { return decoded_ ? file_ : copy_; }
    int WriteError() override
    {
        const int error = file_.file().Error();
        return error != 0 ? error : copy_.file().Error();
    }

private:
    PendingFile file_;
    PendingFile copy_;
    OutputFormat target_;
    std::unique_ptr<PcmSink> sink_;
    Mp3StreamDecoder decoder_;
    std::unique_ptr<SoundFileWriter> copyWriter_;
    bool decoded_ = true;
};

// AAC decoded, then written as the target wants it. Nothing of it stays when
// nothing decodes.
class SoundOutput::DecodeAac final : public Route {
public:
    DecodeAac(PendingFile file, OutputFormat target, int mp3Kbps)
        : file_(std::move(file))
        , target_(target)
        , mp3Kbps_(mp3Kbps)
        , sink_(SinkFor(file_.file(), target, mp3Kbps))
    {
        decoder_.emplace(*sink_);
    }

    void AppendAacConfig(std::span<const std::uint8_t> config) override
    {
        decoder_->Configure(config);
    }
    void AppendAacFrame(std::span<const std::uint8_t> frame) override { decoder_->Feed(frame); }

    std::optional<Written> Finish() override
    {
        const StreamResult result = decoder_->Finish();
        if (result != StreamResult::Finished) {
            nothingDecoded_ = result == StreamResult::NoAudio;
            return std::nullopt;
        }
        return Encoded(
            *sink_, target_, mp3Kbps_, decoder_->Format().sampleRate, decoder_->Frames());
    }

    PendingFile& file() override { return file_; }
    bool NothingDecoded() const override { return nothingDecoded_; }

private:
    PendingFile file_;
    OutputFormat target_;
    int mp3Kbps_;
    std::unique_ptr<PcmSink> sink_;
    std::optional<AacStreamDecoder> decoder_;
    bool nothingDecoded_ = false;
};

// AAC kept as it came: each raw frame behind an ADTS header made of the
// configuration, decoded on the side only to learn what the file holds. A
// configuration that ADTS cannot carry, when it is the first, has the sound
// decoded to WAV instead, with a warning; frames after a later one are left
// out. Nothing of it stays when nothing decodes.
class SoundOutput::KeepAac final : public Route {
public:
    explicit KeepAac(PendingFile file)
        : file_(std::move(file))
        , out_(file_.file())
    {
    }

    void AppendAacConfig(std::span<const std::uint8_t> config) override
    {
        if (!decoder_) {
            adts_ = AdtsParametersOf(config);
            if (adts_) {
                decoder_.emplace(discarding_);
            } else {
                wav_.emplace(file_.file());
                decoder_.emplace(*wav_);
            }
        } else if (!wav_) {
            adts_ = AdtsParametersOf(config);
        }
        decoder_->Configure(config);
    }

    void AppendAacFrame(std::span<const std::uint8_t> frame) override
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

    std::optional<Written> Finish() override
    {
        const StreamResult result = decoder_ ? decoder_->Finish() : StreamResult::NoAudio;
        out_.Flush();
        if (result != StreamResult::Finished || out_.Failed()) {
            nothingDecoded_ = result == StreamResult::NoAudio;
            return std::nullopt;
        }
        const std::uint64_t frames = decoder_->Frames();
        const std::uint32_t rate = decoder_->Format().sampleRate;
        if (wav_) {
            Written written =
                Measured(OutputFormat::Wav, true, rate, 16, wav_->Channels(), frames, frames);
            written.warning = "the AAC configuration does not fit ADTS headers: the sound is "
                              "saved decoded, as WAV";
            return written;
        }
        return Measured(
            OutputFormat::Aac, false, rate, 16, decoder_->Format().channels, frames, frames);
    }

    PendingFile& file() override { return file_; }
    bool NothingDecoded() const override { return nothingDecoded_; }

private:
    PendingFile file_;
    DiscardingSink discarding_;
    std::optional<Wav16Sink> wav_; // when ADTS cannot carry the first configuration
    std::optional<AacStreamDecoder> decoder_; // from the first configuration
    std::optional<AdtsParameters> adts_; // of the configuration in use
    OutputBuffer out_; // gathers the ADTS frames into large writes
    bool nothingDecoded_ = false;
};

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

std::unique_ptr<SoundOutput> SoundOutput::Open(const std::string& folder, FlashSoundFormat format,
    OutputFormat target, NellymoserNoise& noise, bool measureCopies, int* error, int mp3Kbps)
{
    int unused = 0;
    int& why = error ? *error : unused;
    why = 0;
    if (!Converts(format))
        return nullptr;
    std::optional<PendingFile> file = PendingFile::Create(folder, PendingFile::Method::Best, &why);
    if (!file)
        return nullptr;

    std::unique_ptr<Route> route;
    if (format.codec != kFlashCodecAac && target == OutputFormat::Aac)
        target = OwnFormat(format);
    if (format.codec == kFlashCodecAac && target == OutputFormat::Aac) {
        route = std::make_unique<KeepAac>(std::move(*file));
    } else if (format.codec == kFlashCodecAac) {
        route = std::make_unique<DecodeAac>(std::move(*file), target, mp3Kbps);
    } else if (OwnFormat(format) == target) {
        auto store = std::make_unique<Store>(std::move(*file), format, noise, measureCopies);
        if (!store->Ready()) {
            why = store->WriteError();
            return nullptr;
        }
        route = std::move(store);
    } else if (!IsMp3(format)) {
        route = std::make_unique<EncodePcm>(std::move(*file), format, noise, target, mp3Kbps);
    } else {
        std::optional<PendingFile> copy =
            PendingFile::Create(folder, PendingFile::Method::Best, &why);
        if (!copy)
            return nullptr;
        route = std::make_unique<DecodeMp3>(std::move(*file), std::move(*copy), target);
    }
    return std::unique_ptr<SoundOutput>(new SoundOutput(std::move(route)));
}

SoundOutput::SoundOutput(std::unique_ptr<Route> route)
    : route_(std::move(route))
{
}

SoundOutput::~SoundOutput() = default;

void SoundOutput::AppendBytes(std::span<const std::uint8_t> bytes)
{
    route_->AppendBytes(bytes);
}

void SoundOutput::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    route_->AppendAdpcm(source, frames);
}

void SoundOutput::AppendAdpcmUntilEnd(BitSource& source)
{
    route_->AppendAdpcmUntilEnd(source);
}

void SoundOutput::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    route_->AppendNellymoser(bytes);
}

void SoundOutput::AppendG711(std::span<const std::uint8_t> codes)
{
    route_->AppendG711(codes);
}

void SoundOutput::AppendSpeex(std::span<const std::uint8_t> packet)
{
    route_->AppendSpeex(packet);
}

void SoundOutput::AppendAacConfig(std::span<const std::uint8_t> config)
{
    route_->AppendAacConfig(config);
}

void SoundOutput::AppendAacFrame(std::span<const std::uint8_t> frame)
{
    route_->AppendAacFrame(frame);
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
