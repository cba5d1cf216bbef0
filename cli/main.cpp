#include "app/Texts.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "core/common/OpenFileLimit.h"
#include "core/transcode/AudioLibraries.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace wavelory;
using namespace wavelory::cli;

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "wavelory-cli: %s\n\n%s", parsed.error.c_str(), UsageText().c_str());
        return kExitUsage;
    }
    const Options& options = *parsed.options;
    switch (options.command) {
    case Command::Help:
        std::printf("%s", UsageText().c_str());
        return kExitSuccess;
    case Command::Version:
        std::printf("%s\n", std::string(texts::kVersionLine).c_str());
        return kExitSuccess;
    case Command::Info:
        InstallInterruptHandler();
        return RunInfo(options);
    case Command::Merge:
        return RunMerge(options);
    case Command::Convert:
        break;
    }

    if (!StartAudioLibraries()) {
        std::fprintf(stderr, "Failed to initialize the software (0x0002020).\n");
        return kExitFailure;
    }
    InstallInterruptHandler();
    RaiseOpenFileLimit();
    const int status = RunConvert(options);
    StopAudioLibraries();
    return status;
}
