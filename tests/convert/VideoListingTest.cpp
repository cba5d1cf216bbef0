#include "core/convert/VideoListing.h"

#include "tests/support/AdtsBuilder.h"
#include "tests/support/BitWriter.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::TempFolder;

// An AudioSpecificConfig that signals SBR, with parametric stereo when
// `objectType` is 29 (5 is SBR alone), over LC at 22050 Hz; the extension
// doubles the rate to 44100 Hz.
Bytes ExplicitHeConfig(unsigned objectType, unsigned channelConfig)
{
    test::BitWriter bits;
    bits.WriteBits(objectType, 5);
    bits.WriteBits(7, 4); // 22050 Hz
    bits.WriteBits(channelConfig, 4);
    bits.WriteBits(4, 4); // the extension's rate: 44100 Hz
    bits.WriteBits(2, 5); // over LC
    bits.WriteBits(0, 3); // 1024-sample frames, no core coder delay, no extension
    return bits.Bytes();
}

std::optional<VideoListing> List(const Bytes& flv)
{
    TempFolder folder;
    NullProgressSink progress;
    return ListVideo(folder.WriteFile("clip.flv", flv), progress);
}

// The tags' flags say 44100 Hz stereo for every AAC track; what shows is
// what the decoder gives.
TEST(VideoListingTest, AnAacTrackShowsWhatItDecodesTo)
{
    const test::RawAac mono =
        test::SplitAdtsStream(test::EncodeAdtsTone({22050, {440.0}, 0.5, 4096, 0}).stream);
    const test::AdtsFormat lcStereo{2, 7, 2, false};
    struct Case {
        const char* name;
        Bytes config;
        Bytes frame; // repeated
        std::uint32_t rate;
        std::uint16_t channels;
    };
    const std::vector<Case> cases = {
        {"LC at 22050 Hz, mono", mono.config, mono.frames[1], 22050, 1},
        {"SBR over stereo LC", ExplicitHeConfig(5, 2), test::AdtsSilentPayload(2), 44100, 2},
        {"parametric stereo over mono LC", ExplicitHeConfig(29, 1), test::AdtsSilentPayload(1),
            44100, 2},
        {"a configuration the frames follow", test::AudioSpecificConfig(lcStereo),
            test::AdtsSilentPayload(2), 22050, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlvBuilder flv;
        flv.AacSequenceHeader(c.config);
        for (int i = 0; i < 12; ++i)
            flv.AacRaw(c.frame);
        const std::optional<VideoListing> listing = List(flv.bytes());
        ASSERT_TRUE(listing);
        ASSERT_TRUE(listing->description.audio);
        EXPECT_EQ(listing->description.audio->SampleRate(), 44100u); // the flags
        EXPECT_EQ(listing->audioRate, c.rate);
        EXPECT_EQ(listing->audioChannels, c.channels);
    }
}

// The metadata's duration stands unless the audio ends more than a second
// away from it: then the audio's end shows, with a warning.
TEST(VideoListingTest, MetadataThatDisagreesWithTheAudioGivesWay)
{
    // PCM at 22050 Hz mono: ten tags of 441 samples, 20 ms apart, so the
    // audio ends at 180 ms + 20 ms.
    const test::SoundFormat pcm{3, 2, true, false};
    const auto video = [&](std::optional<double> duration) {
        FlvBuilder flv;
        if (duration)
            flv.Tag(test::kFlvScript,
                test::OnMetaData({test::Amf0Property("duration", test::Amf0Number(*duration))}));
        for (std::uint32_t i = 0; i < 10; ++i)
            flv.At(i * 20).Audio(pcm, Bytes(882, 0));
        return flv.bytes();
    };
    struct Case {
        const char* name;
        std::optional<double> metadata;
        double shown;
        FlvDescription::DurationSource source;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"far too long", 4151.0, 0.2, FlvDescription::DurationSource::AudioEnd,
            {"the metadata says 4151.0 s, the audio lasts 0.20 s: the audio's length is shown"}},
        {"off by more than a second", 1.5, 0.2, FlvDescription::DurationSource::AudioEnd,
            {"the metadata says 1.5 s, the audio lasts 0.20 s: the audio's length is shown"}},
        {"longer, within a second", 1.1, 1.1, FlvDescription::DurationSource::Metadata, {}},
        {"shorter, within a second", 0.1, 0.1, FlvDescription::DurationSource::Metadata, {}},
        {"no metadata: the last tag's time", std::nullopt, 0.18,
            FlvDescription::DurationSource::LastAudioTag, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VideoListing> listing = List(video(c.metadata));
        ASSERT_TRUE(listing);
        ASSERT_TRUE(listing->audioEnd);
        EXPECT_DOUBLE_EQ(*listing->audioEnd, 0.2);
        ASSERT_TRUE(listing->description.duration);
        EXPECT_DOUBLE_EQ(*listing->description.duration, c.shown);
        EXPECT_EQ(listing->description.durationSource, c.source);
        EXPECT_EQ(listing->warnings, c.warnings);
    }
}

// An AAC track's end: the last tag's time and its frame, at the decoded
// rate; a video without audio has nothing to compare.
TEST(VideoListingTest, AacAudioEndsAfterItsLastFrame)
{
    FlvBuilder flv;
    flv.Tag(test::kFlvScript,
        test::OnMetaData({test::Amf0Property("duration", test::Amf0Number(4151.0))}));
    flv.At(0).AacSequenceHeader(test::AudioSpecificConfig({2, 7, 1, false}));
    for (std::uint32_t i = 0; i < 10; ++i)
        flv.At(i * 46).AacRaw(test::AdtsSilentPayload(1));
    std::optional<VideoListing> listing = List(flv.bytes());
    ASSERT_TRUE(listing);
    ASSERT_TRUE(listing->audioEnd);
    EXPECT_DOUBLE_EQ(*listing->audioEnd, 0.414 + 1024.0 / 22050);
    EXPECT_EQ(listing->description.durationSource, FlvDescription::DurationSource::AudioEnd);
    EXPECT_EQ(listing->warnings,
        std::vector<std::string>{
            "the metadata says 4151.0 s, the audio lasts 0.46 s: the audio's length is shown"});

    FlvBuilder silent;
    silent.Tag(test::kFlvScript,
        test::OnMetaData({test::Amf0Property("duration", test::Amf0Number(4151.0))}));
    silent.Video(100);
    listing = List(silent.bytes());
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->audioEnd);
    EXPECT_EQ(listing->audioRate, 0u);
    EXPECT_EQ(listing->description.duration, 4151.0);
    EXPECT_TRUE(listing->warnings.empty());
}

} // namespace
} // namespace wavelory
