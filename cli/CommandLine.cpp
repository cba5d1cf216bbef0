#include "cli/CommandLine.h"

#include "core/common/Concat.h"
#include "core/transcode/Mp3Sink.h"

#include <algorithm>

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

// Output formats and bitrates (convert --to, --bitrate).
constexpr const char* kMp3Bitrates = "8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, "
                                     "192, 224, 256 or 320";

// Whether `value` names an output format; sets `options` to it.
bool ParseTarget(const std::string& value, Options& options)
{
    const int kbps = options.outputChoice.mp3Kbps;
    if (value == "original")
        options.outputChoice = OutputChoice::Original();
    else if (value == "mp3")
        options.outputChoice = OutputFormat::Mp3;
    else if (value == "wav")
        options.outputChoice = OutputFormat::Wav;
    else if (value == "flac")
        options.outputChoice = OutputFormat::Flac;
    else
        return false;
    // --bitrate may come before --to.
    options.outputChoice.mp3Kbps = kbps;
    return true;
}

// A standard MP3 bitrate in kbit/s; 0 for anything else.
int ParseBitrate(const std::string& text)
{
    if (text.empty() || text.size() > 3 || text[0] == '0')
        return 0;
    int kbps = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        kbps = kbps * 10 + (c - '0');
    }
    return IsMp3Bitrate(kbps) ? kbps : 0;
}

} // namespace

namespace {

struct CommandHelp {
    Command command;
    const char* name;
    const char* synopsis; // what follows the name on the usage line
    const char* text;
};

constexpr CommandHelp kCommandHelp[] = {
    {Command::Convert, "convert",
        "[-q|-v] [--to mp3|wav|flac|original] [--bitrate KBPS] [--names numbers|symbols] "
        "[--jobs N] [--json] [-o DIR] [--overwrite] [--resume MANIFEST] PATH...",
        "save every sound of SWF movies and the audio of FLV videos as MP3 (the default), "
        "16-bit WAV or FLAC files next to each source; a PATH that is a folder is searched with "
        "its "
        "subfolders, in name order, for SWF and FLV files and shortcuts to them"},
    {Command::Info, "info", "[-q|-v] [--json] PATH...",
        "describe each SWF or FLV file: a movie's header and each sound that convert saves (id, "
        "format, and the rate, channels, samples and length of its WAV output, and timeline); a "
        "video's audio and video codecs and duration"},
    {Command::Merge, "merge", "[-q|-v] [--force] -o OUTPUT INPUT...",
        "join MP3 files byte for byte, in the order given, into OUTPUT"},
};

struct OptionHelp {
    const char* names;
    // The commands the option belongs to; none for every command.
    std::vector<Command> commands;
    const char* text;
};

const std::vector<OptionHelp>& OptionsHelp()
{
    static const std::vector<OptionHelp> options = {
        {"--to mp3|wav|flac|original", {Command::Convert},
            "the output format, MP3 by default. original encodes nothing lossy again: MP3 is "
            "copied, a video's AAC is saved as ADTS (.aac; decoded to WAV, with a warning, when "
            "ADTS cannot carry its configuration), and every other sound is decoded to 16-bit "
            "WAV. flac decodes every sound to 16-bit FLAC at its own rate."},
        {"--bitrate KBPS", {Command::Convert},
            "with MP3 output, encode at KBPS kbit/s instead of by the sound's rate and "
            "channels: 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256 "
            "or 320. The MP3 of a sound is 11025, 22050 or 44100 Hz, which take 8 to 64, 8 to "
            "160 and 32 to 320 kbit/s: a bitrate beyond that becomes the nearest one taken, "
            "with a warning."},
        {"--names numbers|symbols", {Command::Convert},
            "what the sounds of a movie are named after: numbers (the default) gives "
            "intro_001.mp3, intro_002.mp3 and so on; symbols names an event sound that the "
            "movie exports or binds to a class after that name (Jump.mp3 for com.game.Jump, "
            "Jump_1.mp3 when that is taken) and numbers the others as before. The sources of a "
            "folder then convert one after another."},
        {"-j, --jobs N", {Command::Convert},
            "convert N sources side by side; by default as many as there are processors, 1 "
            "converts them one after another. Results and names are those of one after "
            "another."},
        {"--json", {Command::Convert, Command::Info},
            "one JSON object per source and line on standard output, in the order the sources "
            "were given"},
        {"-o, --output-dir DIR", {Command::Convert},
            "save the outputs under DIR instead of next to each source: a source found in a "
            "folder PATH keeps its place below it (PATH/sub/x.swf gives DIR/sub/x_001.mp3); a "
            "file PATH, and a shortcut's target outside the folder, go straight into DIR. "
            "Folders are made as needed; when DIR takes no file the source fails."},
        {"--overwrite", {Command::Convert},
            "replace the files that have the output names, each in one step once its new file "
            "is complete, instead of numbering past them; the batch never replaces its own "
            "outputs, and a source that fails replaces nothing"},
        {"--resume MANIFEST", {Command::Convert},
            "skip each source that MANIFEST, a file of --json lines, records as converted with "
            "the same size and modification time; add each new result to it as a line the "
            "moment it is known, so that a batch stopped at any point resumes where it was. A "
            "summary of converted, skipped and failed sources ends on standard error."},
        {"-o, --output OUTPUT", {Command::Merge},
            "the file the inputs are joined into; - writes them to standard output"},
        {"--force", {Command::Merge},
            "join files whose sample rate or channels differ, and replace an OUTPUT that "
            "exists"},
        {"-q, --quiet", {}, "print only errors"},
        {"-v, --verbose", {},
            "also print the folders searched and, for convert, each source's time and how many "
            "sources converted in how long"},
        {"-h, --help", {}, "show this help and exit; after a command, that command's help"},
        {"--version", {}, "show the version and exit"},
    };
    return options;
}

constexpr std::size_t kHelpIndent = 20;
constexpr std::size_t kHelpWidth = 79;

// `text` in lines of at most kHelpWidth, each indented by `indent`.
std::string Wrap(const std::string& text, std::size_t indent)
{
    std::string wrapped(indent, ' ');
    std::size_t column = indent;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (column > indent && column + 1 + word.size() > kHelpWidth) {
            wrapped += '\n';
            wrapped.append(indent, ' ');
            column = indent;
        }
        if (column > indent) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    return wrapped + "\n";
}

// `name` in a column of its own and `text` wrapped beside it, as help2man
// reads an option's description.
std::string HelpEntry(const std::string& name, const std::string& text)
{
    const std::string head = "  " + name;
    const std::string wrapped = Wrap(text, kHelpIndent);
    if (head.size() + 2 > kHelpIndent)
        return head + "\n" + wrapped;
    return head + wrapped.substr(head.size());
}

std::string CommandList(const std::vector<Command>& commands)
{
    std::string list;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        for (const CommandHelp& help : kCommandHelp) {
            if (help.command == commands[i])
                list += (i > 0 ? (i + 1 == commands.size() ? " and " : ", ") : "") +
                    std::string(help.name);
        }
    }
    return list;
}

bool Belongs(const OptionHelp& option, Command command)
{
    return option.commands.empty() ||
        std::find(option.commands.begin(), option.commands.end(), command) != option.commands.end();
}

} // namespace

// In the shape help2man reads, since the manual page is made from it.
std::string UsageText()
{
    // The synopsis stays on one line each, for help2man.
    std::string text;
    for (const CommandHelp& command : kCommandHelp)
        text += std::string(text.empty() ? "Usage: " : "  or:  ") + "wavelory-cli " + command.name +
            " " + command.synopsis + "\n";
    text += "  or:  wavelory-cli COMMAND --help\n"
            "  or:  wavelory-cli --help | --version\n"
            "Saves the sound of Flash movies (SWF) and Flash videos (FLV) as MP3, WAV or\n"
            "FLAC files, or in their original formats.\n"
            "\n"
            "Commands:\n";
    for (const CommandHelp& command : kCommandHelp)
        text += HelpEntry(command.name, command.text);
    text += "\nOptions:\n";
    for (const OptionHelp& option : OptionsHelp()) {
        const std::string owners = option.commands.empty()
            ? std::string()
            : Concat("(", CommandList(option.commands), ") ");
        text += HelpEntry(option.names, owners + option.text);
    }
    text += "\n"
            "Without --output-dir, the outputs of a source whose folder takes no new file go\n"
            "to SWF_MP3_Files or FLV_MP3_Files in the documents folder, else in the\n"
            "program's folder, and a notice on standard error says so.\n"
            "\n"
            "Messages go to standard error after \"wavelory-cli: \"; results go to standard\n"
            "output. Progress shows on standard error when it is a terminal. Ctrl-C, SIGTERM\n"
            "or SIGHUP cancels the sources converting, removes their partial files and\n"
            "stops; a second one quits at once.\n"
            "\n"
            "Exit status:\n"
            "  0                 every source converted\n"
            "  1                 a source was partial (damaged), failed, was cancelled or\n"
            "                    was not a SWF or FLV file\n"
            "  2                 the command line was wrong\n";
    return text;
}

std::string CommandUsageText(Command command)
{
    for (const CommandHelp& help : kCommandHelp) {
        if (help.command != command)
            continue;
        std::string text =
            std::string("Usage: wavelory-cli ") + help.name + " " + help.synopsis + "\n";
        text += "\nOptions:\n";
        for (const OptionHelp& option : OptionsHelp()) {
            if (Belongs(option, command))
                text += HelpEntry(option.names, option.text);
        }
        return text;
    }
    return UsageText();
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
    bool bitrateGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!commandSeen) {
                const std::optional<Command> command = CommandNamed(argument);
                if (!command)
                    return Error("unknown command '" + argument +
                        "' (the commands are convert, info and merge)");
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
            // "convert --help" and "--help convert" both ask for the
            // command's help.
            std::optional<Command> command;
            if (commandSeen)
                command = options.command;
            else if (i + 1 < arguments.size())
                command = CommandNamed(arguments[i + 1]);
            options.command = Command::Help;
            options.helpFor = command;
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
        if (argument == "--quiet" || argument == "-q") {
            options.verbosity = Verbosity::Quiet;
            continue;
        }
        if (argument == "--verbose" || argument == "-v") {
            options.verbosity = Verbosity::Verbose;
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
            name != "--jobs" && name != "-j" && name != "--output-dir" && name != "--resume" &&
            name != "--bitrate")
            return Error("unknown option '" + argument + "'");
        if (!value) {
            if (i + 1 >= arguments.size())
                return Error("option '" + name + "' needs a value");
            value = arguments[++i];
        }
        if (name == "--to") {
            targetGiven = true;
            if (!ParseTarget(*value, options))
                return Error("--to takes mp3, wav, flac or original, not '" + *value + "'");
        } else if (name == "--bitrate") {
            bitrateGiven = true;
            options.outputChoice.mp3Kbps = ParseBitrate(*value);
            if (options.outputChoice.mp3Kbps == 0)
                return Error("--bitrate takes an MP3 bitrate in kbit/s, " +
                    std::string(kMp3Bitrates) + ", not '" + *value + "'");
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
    if (!convert && bitrateGiven)
        return Error("--bitrate belongs to convert");
    // Only MP3 output is encoded at a bitrate.
    if (bitrateGiven &&
        (options.outputChoice.original || options.outputChoice.format != OutputFormat::Mp3))
        return Error("--bitrate goes with --to mp3 only");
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
