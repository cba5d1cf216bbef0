#include "cli/CommandLine.h"

#include "core/transcode/Mp3Sink.h"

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
    options.original = value == "original";
    if (value == "mp3" || options.original)
        options.target = OutputFormat::Mp3;
    else if (value == "wav")
        options.target = OutputFormat::Wav;
    else if (value == "flac")
        options.target = OutputFormat::Flac;
    else
        return false;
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

// In the shape help2man reads, since the manual page is made from it.
std::string UsageText()
{
    // The synopsis stays on one line each, for help2man.
    return "Usage: wavelory-cli convert [--to mp3|wav|flac|original] [--bitrate KBPS] "
           "[--names numbers|symbols] [--jobs N] [--json] PATH...\n"
           "  or:  wavelory-cli info [--json] PATH...\n"
           "  or:  wavelory-cli merge [--force] -o OUTPUT INPUT...\n"
           "  or:  wavelory-cli --help | --version\n"
           "Saves the sound of Flash movies (SWF) and Flash videos (FLV) as MP3, WAV or\n"
           "FLAC files, or in their original formats.\n"
           "\n"
           "Commands:\n"
           "  convert           save every sound of SWF movies and the audio of FLV videos\n"
           "                    as MP3 (the default), 16-bit WAV or FLAC files next to\n"
           "                    each source; a PATH that is a folder is searched with its\n"
           "                    subfolders for SWF and FLV files and shortcuts to them\n"
           "  info              describe each SWF or FLV file: a movie's header and each\n"
           "                    sound (id, format, rate, channels, samples, length, and\n"
           "                    timeline); a video's audio and video codecs and duration\n"
           "  merge             join MP3 files byte for byte, in the order given, into\n"
           "                    OUTPUT\n"
           "\n"
           "Options:\n"
           "  --to mp3|wav|flac|original\n"
           "                    (convert) the output format, MP3 by default. original\n"
           "                    encodes nothing lossy again: MP3 is copied, a video's AAC\n"
           "                    is saved as ADTS (.aac; decoded to WAV, with a warning,\n"
           "                    when ADTS cannot carry its configuration), and every other\n"
           "                    sound is decoded to 16-bit WAV. flac decodes every sound\n"
           "                    to 16-bit FLAC at its own rate.\n"
           "  --bitrate KBPS    (convert --to mp3) encode MP3 at KBPS kbit/s instead of by\n"
           "                    the sound's rate and channels: 8, 16, 24, 32, 40, 48, 56,\n"
           "                    64, 80, 96, 112, 128, 144, 160, 192, 224, 256 or 320. The\n"
           "                    MP3 of a sound is 11025, 22050 or 44100 Hz, which take 8\n"
           "                    to 64, 8 to 160 and 32 to 320 kbit/s: a bitrate beyond\n"
           "                    that becomes the nearest one taken, with a warning.\n"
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
           "  -o, --output OUTPUT\n"
           "                    (merge) the file the inputs are joined into\n"
           "  --force           (merge) join files whose sample rate or channels differ,\n"
           "                    and replace an OUTPUT that exists\n"
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit\n"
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
    bool bitrateGiven = false;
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
        // Options with a value, as "--to wav" or "--to=wav".
        std::string name = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name != "--to" && name != "--names" && name != "-o" && name != "--output" &&
            name != "--jobs" && name != "-j" && name != "--bitrate")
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
            options.mp3Kbps = ParseBitrate(*value);
            if (options.mp3Kbps == 0)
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
        } else {
            outputGiven = true;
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
    if (bitrateGiven && (options.original || options.target != OutputFormat::Mp3))
        return Error("--bitrate goes with --to mp3 only");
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
