#include "app/Texts.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Messages.h"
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
        std::fprintf(stderr, "wavelory-cli: %s\n%s\n", parsed.error.c_str(), kTryHelp);
        return kExitUsage;
    }
    const Options& options = *parsed.options;
    SetVerbosity(options.verbosity);
    switch (options.command) {
    case Command::Help:
        std::printf(
            "%s", (options.helpFor ? CommandUsageText(*options.helpFor) : UsageText()).c_str());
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
        PrintError("cannot start the audio libraries");
        return kExitFailure;
    }
    InstallInterruptHandler();
    RaiseOpenFileLimit();
    const int status = RunConvert(options);
    StopAudioLibraries();
    return status;
}
