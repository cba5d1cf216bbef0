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

namespace {

// Runs the command that the options name; its exit status.
int Run(const Options& options)
{
    switch (options.command) {
    case Command::Help:
        std::printf(
            "%s", (options.helpFor ? CommandUsageText(*options.helpFor) : UsageText()).c_str());
        return kExitSuccess;
    case Command::Version:
        std::printf("%s", texts::VersionText("wavelory-cli").c_str());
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

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "wavelory-cli: %s\n%s\n", parsed.error.c_str(), kTryHelp);
        return kExitUsage;
    }
    SetVerbosity(parsed.options->verbosity);
    const int status = Run(*parsed.options);
    // Stopped by a signal, the program ends by it once it has cleaned up,
    // so that the shell, and a loop around the program, see why it ended.
    if (InterruptSignal() != 0)
        RaiseInterruptAgain();
    return status;
}
