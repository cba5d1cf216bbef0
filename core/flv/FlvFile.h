#pragma once

#include "core/codecs/SoundFileWriter.h"
#include "core/common/BitReader.h"
#include "core/common/BitSource.h"
#include "core/common/FileWindow.h"
#include "core/common/OutputPlaces.h"
#include "core/common/ProgressSink.h"
#include "core/common/SoundRecords.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wavelory {

// One FLV file: its header, the walk over its tags, the one audio file made
// from its audio tags, and the conversion of that file to MP3 or WAV.
//
// The file is read front to back through a bounded window rather than held
// whole, so a video of any size costs a few megabytes; offsets are 64-bit.
// While an audio tag is handled the object is the bit source of its data,
// and reads past the tag's end yield zeros.
class FlvFile final : public BitSource {
public:
    enum class OutputKind : std::int32_t {
        None = 0,
        Mp3 = 1,
        Wav = 2,
        Aac = 3,
    };

    static constexpr std::string_view kFallbackFolder = "FLV_MP3_Files";
    static constexpr std::uint64_t kHeaderSize = 9;
    static constexpr std::uint64_t kTagHeaderSize = 11;
    static constexpr std::uint8_t kAudioTag = 8;

    FlvFile() = default;
    ~FlvFile() override;
    FlvFile(const FlvFile&) = delete;
    FlvFile& operator=(const FlvFile&) = delete;

    // Forgets the file, its output and its results.
    void Reset();
    // False when the file cannot be read or does not start "FLV". A header
    // load reads the 9 header bytes only; a full load also chooses where the
    // outputs go (ChooseBasePath).
    bool Load(const std::string& path, bool headerOnly);
    // Walks every tag from the first, handing the audio tags to
    // HandleAudioTag, reporting the offset of the next tag and pumping the
    // user interface after each; stops at a tag cut off by the end of the
    // file, when the handler refuses the stream, or on cancel. The output is
    // finished afterwards in every case. Always true.
    bool WalkTags(ProgressSink& progress);
    // Converts one source into one file of `target`'s format: load, walk,
    // transcode when the extracted file is in another format, and read the
    // final file's properties back. False on failure or cancel, with no file
    // of this call left behind.
    bool Convert(const std::string& path, OutputFormat target, ProgressSink& progress);
    // Sets the base path the outputs are named from: the source's folder,
    // else FLV_MP3_Files in the documents folder, else in the program's
    // folder.
    void ChooseBasePath(const std::string& sourcePath);
    // Where outputs go when the source's folder takes no file.
    void SetOutputPlaces(OutputPlaces places) { places_ = std::move(places); }

    // The first free name for `extension`: base + extension, else
    // base + "_1" + extension, "_2", and so on.
    std::string FreeOutputName(std::string_view extension) const;

    // The bits of the audio tag being handled.
    std::uint32_t ReadBits(unsigned count) override { return reader_.ReadBits(count); }
    bool AtEndOfData() const override { return reader_.AtEndOfData(); }
    std::uint64_t BitsRemaining() const override { return reader_.BitsRemaining(); }

    std::uint8_t version() const { return version_; }
    std::uint64_t size() const { return size_; }
    std::uint64_t firstTag() const { return firstTag_; }
    const std::string& basePath() const { return basePath_; }
    const std::string& outputPath() const { return outputPath_; }
    OutputKind outputKind() const { return outputKind_; }
    std::int32_t streamFormat() const { return streamFormat_; }
    std::uint32_t sampleRate() const { return sampleRate_; }
    std::uint16_t bitsPerSample() const { return bitsPerSample_; }
    std::uint16_t channels() const { return channels_; }
    std::uint32_t sampleCount() const { return sampleCount_; }
    std::int32_t aacProfile() const { return aacProfile_; }
    std::int32_t aacSampleRateIndex() const { return aacSampleRateIndex_; }
    std::int32_t aacChannelConfig() const { return aacChannelConfig_; }

private:
    // Handles the audio tag whose data `reader_` holds; false stops the walk.
    bool HandleAudioTag();
    // Opens the one output file for the stream that the first audio tag
    // describes; false when its codec is not supported or the file cannot
    // be created.
    bool OpenOutput(std::uint8_t format, std::uint8_t rateIndex, bool sixteenBit, bool stereo);
    void HandleAacPacket(std::span<const std::uint8_t> packet);
    void FinishOutput();
    // Turns the extracted file into a file of `kind` named from the base;
    // the extracted file is deleted either way.
    bool TranscodeOutput(OutputKind kind, ProgressSink& progress);
    void ReadFinalProperties();

    std::uint8_t version_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint16_t bitsPerSample_ = 0;
    std::uint16_t channels_ = 0;
    std::uint32_t sampleCount_ = 0;
    std::string outputPath_;
    std::int32_t aacProfile_ = 0;
    std::int32_t aacSampleRateIndex_ = 0;
    std::int32_t aacChannelConfig_ = 0;

    FileWindow window_;
    BitReader reader_; // over the data of the audio tag being handled
    std::uint64_t size_ = 0;
    std::uint64_t firstTag_ = 0;
    std::int32_t streamFormat_ = 0;
    OutputKind outputKind_ = OutputKind::None;
    std::unique_ptr<SoundFileWriter> output_;
    bool outputCreated_ = false;
    std::string basePath_;
    OutputPlaces places_;
};

} // namespace wavelory
