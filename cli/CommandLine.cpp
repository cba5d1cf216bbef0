#include "cli/CommandLine.h"

namespace wavelory::cli {
namespace {

ParsedCommandLine Error(std::string text)
{
    return {std::nullopt, std::move(text)};
}

std::optional<Command> CommandNamed(const std::string& name)
{
    if (name == "convert")
        return Command::Convert;
    if (name == "info")
        return Command::Info;
    if (name == "merge")
        return Command::Merge;
    return std::nullopt;
}

// A count of workers from 1 to kMaxJobs; 0 for anything else.
std::size_t ParseJobs(const std::string& text)
{
    if (text.empty() || text.size() > 6)
        return 0;
    std::size_t jobs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        jobs = jobs * 10 + static_cast<std::size_t>(c - '0');
    }
    return jobs <= kMaxJobs ? jobs : 0;
}

} // namespace

// In the shape help2man reads, since the manual page is made from it.
std::string UsageText()
{
    // The synopsis stays on one line each, for help2man.
    return "Usage: wavelory-cli convert [--to mp3|wav] [--names numbers|symbols] [--jobs N] "
           "[--json] [-o DIR] [--overwrite] [--resume MANIFEST] PATH...\n"
           "  or:  wavelory-cli info [--json] PATH...\n"
           "  or:  wavelory-cli merge [--force] -o OUTPUT INPUT...\n"
           "  or:  wavelory-cli --help | --version\n"
           "Saves the sound of Flash movies (SWF) and Flash videos (FLV) as MP3 or WAV\n"
           "files.\n"
           "\n"
           "Commands:\n"
           "  convert           save every sound of SWF movies and the audio of FLV videos\n"
           "                    as MP3 (the default) or 16-bit WAV files next to each\n"
           "                    source; a PATH that is a folder is searched with its\n"
           "                    subfolders for SWF and FLV files and shortcuts to them\n"
           "  info              describe each SWF or FLV file: a movie's header and each\n"
           "                    sound (id, format, rate, channels, samples, length, and\n"
           "                    timeline); a video's audio and video codecs and duration\n"
           "  merge             join MP3 files byte for byte, in the order given, into\n"
           "                    OUTPUT\n"
           "\n"
           "Options:\n"
           "  --to mp3|wav      (convert) the output format, MP3 by default\n"
           "  --names numbers|symbols\n"
           "                    (convert) what the sounds of a movie are named after:\n"
           "                    numbers (the default) gives intro_001.mp3, intro_002.mp3\n"
           "                    and so on; symbols names an event sound that the movie\n"
           "                    exports or binds to a class after that name (Jump.mp3\n"
           "                    for com.game.Jump, Jump_1.mp3 when that is taken) and\n"
           "                    numbers the others as before. The sources of a folder\n"
           "                    then convert one after another.\n"
           "  -j, --jobs N      (convert) convert N sources side by side; by default as\n"
           "                    many as there are processors, 1 converts them one after\n"
           "                    another. Results and names are those of one after another.\n"
           "  --json            (convert, info) one JSON object per source and line on\n"
           "                    standard output, in the order the sources were given\n"
           "  -o, --output-dir DIR\n"
           "                    (convert) save the outputs under DIR instead of next to\n"
           "                    each source: a source found in a folder PATH keeps its\n"
           "                    place below it (PATH/sub/x.swf gives DIR/sub/x_001.mp3);\n"
           "                    a file PATH, and a shortcut's target outside the folder,\n"
           "                    go straight into DIR. Folders are made as needed; when\n"
           "                    DIR takes no file the source fails.\n"
           "  --overwrite       (convert) replace the files that have the output names,\n"
           "                    each in one step once its new file is complete, instead\n"
           "                    of numbering past them; the batch never replaces its own\n"
           "                    outputs, and a source that fails replaces nothing\n"
           "  --resume MANIFEST (convert) skip each source that MANIFEST, a file of\n"
           "                    --json lines, records as converted with the same size\n"
           "                    and modification time; add each new result to it as a\n"
           "                    line the moment it is known, so that a batch stopped at\n"
           "                    any point resumes where it was. A summary of converted,\n"
           "                    skipped and failed sources ends on standard error.\n"
           "  -o, --output OUTPUT\n"
           "                    (merge) the file the inputs are joined into\n"
           "  --force           (merge) join files whose sample rate or channels differ,\n"
           "                    and replace an OUTPUT that exists\n"
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Without --output-dir, the outputs of a source whose folder takes no new file go\n"
           "to SWF_MP3_Files or FLV_MP3_Files in the documents folder, else in the\n"
           "program's folder, and a notice on standard error says so.\n"
           "\n"
           "Progress shows on standard error when it is a terminal. Ctrl-C, SIGTERM or\n"
           "SIGHUP cancels the sources converting, removes their partial files and stops; a\n"
           "second one quits at once.\n"
           "\n"
           "Exit status:\n"
           "  0                 every source succeeded\n"
           "  1                 a source failed, was cancelled or was not a SWF or FLV file\n"
           "  2                 the command line was wrong\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    Options options;
    bool commandSeen = false;
    bool optionsEnded = false;
    bool targetGiven = false;
    bool outputGiven = false;
    bool jobsGiven = false;
    bool namingGiven = false;
    bool outputDirGiven = false;
    bool shortOutputGiven = false;
    bool resumeGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!commandSeen) {
                const std::optional<Command> command = CommandNamed(argument);
                if (!command)
                    return Error("unknown command '" + argument + "'");
                options.command = *command;
                commandSeen = true;
            } else {
                options.paths.push_back(argument);
            }
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.command = Command::Help;
            return {options, {}};
        }
        if (argument == "--version") {
            options.command = Command::Version;
            return {options, {}};
        }
        if (argument == "--json") {
            options.json = true;
            continue;
        }
        if (argument == "--force") {
            options.force = true;
            continue;
        }
        if (argument == "--overwrite") {
            options.overwrite = true;
            continue;
        }
        // Options with a value, as "--to wav" or "--to=wav".
        std::string name = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name != "--to" && name != "--names" && name != "-o" && name != "--output" &&
            name != "--jobs" && name != "-j" && name != "--output-dir" && name != "--resume")
            return Error("unknown option '" + argument + "'");
        if (!value) {
            if (i + 1 >= arguments.size())
                return Error("option '" + name + "' needs a value");
            value = arguments[++i];
        }
        if (name == "--to") {
            targetGiven = true;
            if (*value == "mp3")
                options.target = OutputFormat::Mp3;
            else if (*value == "wav")
                options.target = OutputFormat::Wav;
            else
                return Error("--to takes mp3 or wav, not '" + *value + "'");
        } else if (name == "--names") {
            namingGiven = true;
            if (*value == "numbers")
                options.naming = OutputNaming::Numbers;
            else if (*value == "symbols")
                options.naming = OutputNaming::Symbols;
            else
                return Error("--names takes numbers or symbols, not '" + *value + "'");
        } else if (name == "--jobs" || name == "-j") {
            jobsGiven = true;
            options.jobs = ParseJobs(*value);
            if (options.jobs == 0)
                return Error(name + " takes a number of sources from 1 to " +
                    std::to_string(kMaxJobs) + ", not '" + *value + "'");
        } else if (name == "--output-dir") {
            outputDirGiven = true;
            options.outputDir = *value;
        } else if (name == "--resume") {
            resumeGiven = true;
            options.resume = *value;
        } else {
            // -o is merge's OUTPUT, or convert's --output-dir.
            outputGiven = name == "--output" || outputGiven;
            shortOutputGiven = name == "-o" || shortOutputGiven;
            options.output = *value;
        }
    }
    if (!commandSeen)
        return Error("no command given");

    const bool convert = options.command == Command::Convert;
    const bool merge = options.command == Command::Merge;
    if (!convert && targetGiven)
        return Error("--to belongs to convert");
    if (!convert && jobsGiven)
        return Error("--jobs belongs to convert");
    if (!convert && namingGiven)
        return Error("--names belongs to convert");
    if (convert && shortOutputGiven) {
        if (outputDirGiven)
            return Error("-o and --output-dir are the same option");
        outputDirGiven = true;
        options.outputDir = options.output;
        options.output.clear();
        shortOutputGiven = false;
    }
    outputGiven = outputGiven || shortOutputGiven;
    if (!convert && (outputDirGiven || options.overwrite || resumeGiven))
        return Error("--output-dir, --overwrite and --resume belong to convert");
    if (outputDirGiven && options.outputDir.empty())
        return Error("--output-dir needs a folder");
    if (resumeGiven && options.resume.empty())
        return Error("--resume needs a file");
    if (merge && options.json)
        return Error("--json belongs to convert and info");
    if (!merge && (options.force || outputGiven))
        return Error("--force and -o belong to merge");
    if (options.paths.empty())
        return Error(merge ? "merge needs its input files" : "no PATH given");
    if (merge && options.output.empty())
        return Error("merge needs -o OUTPUT");
    if (merge && options.paths.size() < 2)
        return Error("merge needs at least two input files");
    return {options, {}};
}

} // namespace wavelory::cli
