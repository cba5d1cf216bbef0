#include "app/MergeChecks.h"
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/SourceArguments.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/merge/MergeMp3Files.h"
#include "core/merge/Mp3Parameters.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace wavelory::cli {
namespace {

int Fail(const std::string& text)
{
    PrintError(text);
    return kExitFailure;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Why `path` cannot be joined as an MP3 file; empty when it can. A movie or
// a video given by mistake is named for what it is, since joining its bytes
// would make a file no player reads.
std::string RefusalOf(const std::string& path, const std::optional<Mp3Parameters>& parameters)
{
    std::array<char, 3> start{};
    if (std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
            std::fopen(path.c_str(), "rb"), std::fclose);
        file && std::fread(start.data(), 1, start.size(), file.get()) == start.size()) {
        const std::string signature(start.data(), start.size());
        if (signature == "FWS" || signature == "CWS" || signature == "ZWS")
            return Quoted(path) + " is a Flash movie, not an MP3 file; convert it first";
        if (signature == "FLV")
            return Quoted(path) + " is a Flash video, not an MP3 file; convert it first";
    }
    if (!parameters)
        return Quoted(path) + " is not an MP3 file: it does not start with an MP3 frame";
    return {};
}

std::string Parameters(const ExtractedSound& input)
{
    return std::to_string(input.sampleRate) + " Hz " + (input.channels == 1 ? "mono" : "stereo");
}

// Joins the inputs onto standard output, as MergeMp3Files joins them into
// a file.
bool WriteToStandardOutput(const std::vector<std::string>& paths)
{
    if (std::fflush(stdout) != 0)
        return false;
    const int descriptor = ::dup(STDOUT_FILENO);
    if (descriptor < 0)
        return false;
    File out = File::FromDescriptor(descriptor);
    if (WriteJoinedMp3(paths, out))
        return true;
    // A write error is kept by the file; a read error leaves its errno.
    if (out.Error() != 0)
        errno = out.Error();
    return false;
}

} // namespace

int RunMerge(const Options& options)
{
    // The inputs as the merge dialog lists them, with the parameters of
    // each file's first frame.
    std::vector<ExtractedSound> inputs;
    for (const std::string& path : options.paths) {
        ExtractedSound input;
        input.path = AbsolutePath(path);
        input.format = OutputFormat::Mp3;
        input.onDisk = true;
        inputs.push_back(input);
    }
    if (const std::optional<std::string> missing = FirstMissingMergeInput(inputs))
        return Fail(Quoted(*missing) + " does not exist");
    for (ExtractedSound& input : inputs) {
        const std::optional<Mp3Parameters> parameters = ReadMp3Parameters(input.path);
        // Not even --force joins what is not MP3.
        if (const std::string refusal = RefusalOf(input.path, parameters); !refusal.empty())
            return Fail(refusal);
        input.sampleRate = parameters->sampleRate;
        input.channels = parameters->channels;
        input.bitsPerSample = parameters->bitsPerSample;
    }
    if (MergeParametersDiffer(inputs) && !options.force) {
        for (const ExtractedSound& input : inputs) {
            if (Parameters(input) != Parameters(inputs.front()))
                return Fail(Quoted(input.path) + " is " + Parameters(input) + " where " +
                    Quoted(inputs.front().path) + " is " + Parameters(inputs.front()) +
                    ", and players may stumble where they meet; --force merges them anyway");
        }
        return Fail("the inputs differ in their encoding, and players may stumble where they "
                    "meet; --force merges them anyway");
    }

    std::vector<std::string> paths;
    for (const ExtractedSound& input : inputs)
        paths.push_back(input.path);
    const std::string count = std::to_string(inputs.size());
    if (options.output == "-") {
        if (!WriteToStandardOutput(paths))
            return Fail(std::string("cannot write the merged files to standard output: ") +
                std::strerror(errno));
        PrintDetail("merged " + count + " MP3 files into standard output");
        return kExitSuccess;
    }

    const std::string output = AbsolutePath(options.output);
    if (MergeOutputIsInput(output, inputs))
        return Fail(Quoted(output) + " is one of the inputs; choose another output");
    // The window's save dialog asks before replacing a file; here --force does.
    if (files::Exists(output) && !options.force)
        return Fail(Quoted(output) + " exists; --force replaces it");
    if (!MergeMp3Files(paths, output))
        return Fail("cannot merge into " + Quoted(output) +
            ": an input could not be read or the output could not be written");
    if (CurrentVerbosity() != Verbosity::Quiet)
        std::printf("merged %s MP3 files into %s\n", count.c_str(), Quoted(output).c_str());
    return kExitSuccess;
}

} // namespace wavelory::cli
