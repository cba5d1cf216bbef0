#pragma once

#include "cli/Messages.h"
#include "core/common/SoundRecords.h"
#include "core/convert/OutputNames.h"

#include <optional>
#include <string>
#include <vector>

namespace wavelory::cli {

enum class Command { Convert, Info, Merge, Help, Version };

struct Options {
    Command command = Command::Help;
    OutputChoice outputChoice; // convert --to and --bitrate
    std::size_t jobs = 0; // convert --jobs; 0: one per processor
    OutputNaming naming = OutputNaming::Numbers; // convert --names
    bool json = false; // convert, info
    bool force = false; // merge
    std::string output; // merge -o; "-" is standard output
    Verbosity verbosity = Verbosity::Normal; // -q, -v
    // Help: the command whose help was asked for ("convert --help"); none
    // for the whole help.
    std::optional<Command> helpFor;
    std::vector<std::string> paths;
    // Where convert's outputs go and what an earlier run already did.
    std::string outputDir; // convert -o, --output-dir
    bool overwrite = false; // convert --overwrite
    std::string resume; // convert --resume MANIFEST
    // What convert adds to its outputs and its --json lines.
    bool tag = false; // convert --tag: where each output came from, in its tags
    bool gapless = false; // convert --gapless: LAME's Info frame in encoded MP3s
    bool checksums = false; // convert --checksums: SHA-256 of sources and outputs
};

// The options, or the reason the command line makes no sense.
struct ParsedCommandLine {
    std::optional<Options> options;
    std::string error;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// The whole help, as --help prints it.
std::string UsageText();
// The help of one command: its usage line and its options.
std::string CommandUsageText(Command command);
// The line after a usage error.
inline constexpr const char* kTryHelp = "Try 'wavelory-cli --help'.";

// More workers than this gain nothing and cost a thread each.
inline constexpr std::size_t kMaxJobs = 1024;

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1; // a source was partial, failed or refused
inline constexpr int kExitUsage = 2;

} // namespace wavelory::cli
