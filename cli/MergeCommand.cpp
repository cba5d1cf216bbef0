#include "app/MergeChecks.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/SourceArguments.h"
#include "core/common/FileSystem.h"
#include "core/merge/MergeMp3Files.h"
#include "core/merge/Mp3Parameters.h"

#include <algorithm>
#include <cstdio>

namespace wavelory::cli {
namespace {

int Fail(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return kExitFailure;
}

} // namespace

int RunMerge(const Options& options)
{
    // The inputs as the merge dialog lists them, with the parameters of
    // each file's first frame; a file without one matches no other.
    std::vector<ExtractedSound> inputs;
    for (const std::string& path : options.paths) {
        ExtractedSound input;
        input.path = AbsolutePath(path);
        input.format = OutputFormat::Mp3;
        input.onDisk = true;
        inputs.push_back(input);
    }
    if (const std::optional<std::string> missing = FirstMissingMergeInput(inputs))
        return Fail(texts::MergeInputMissing(*missing));
    for (ExtractedSound& input : inputs) {
        if (const std::optional<Mp3Parameters> parameters = ReadMp3Parameters(input.path)) {
            input.sampleRate = parameters->sampleRate;
            input.channels = parameters->channels;
            input.bitsPerSample = parameters->bitsPerSample;
        }
    }
    const bool unreadable = std::any_of(inputs.begin(), inputs.end(),
        [](const ExtractedSound& input) { return input.sampleRate == 0; });
    if ((unreadable || MergeParametersDiffer(inputs)) && !options.force)
        return Fail(std::string(texts::kMergeParametersDiffer) +
            "\n\n(Run again with --force to merge them anyway.)");

    const std::string output = AbsolutePath(options.output);
    if (MergeOutputIsInput(output, inputs))
        return Fail(texts::MergeOutputIsInput(files::FileName(output)));
    // The window's save dialog asks before replacing a file; here --force does.
    if (files::Exists(output) && !options.force)
        return Fail("'" + output + "' exists. Run again with --force to replace it.");

    std::vector<std::string> paths;
    for (const ExtractedSound& input : inputs)
        paths.push_back(input.path);
    if (!MergeMp3Files(paths, output))
        return Fail(std::string(texts::kMergeFailed));
    std::printf("%s\n", texts::MergeSucceeded(inputs.size(), output).c_str());
    return kExitSuccess;
}

} // namespace wavelory::cli
