#include "core/transcode/AudioLibraries.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// The libraries start and stop once, as the front ends do.
class AudioLibrariesEnvironment final : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(StartAudioLibraries()); }
    void TearDown() override { StopAudioLibraries(); }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new AudioLibrariesEnvironment);

} // namespace
} // namespace wavelory
